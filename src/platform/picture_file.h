#pragma once
// Reads a picture file whole, as it is on disk, for storing it byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum PictureFileResult {
  PICTURE_FILE_OK = 0,
  PICTURE_FILE_OPEN_FAILED = 1,
  PICTURE_FILE_TOO_LARGE = 2,    // longer than maxLength: nothing was read
  PICTURE_FILE_READ_FAILED = 3,  // unreadable, or it changed size while read
};

// On anything but PICTURE_FILE_OK, bytes is left empty.
PictureFileResult ReadPictureFile(const std::u16string& path, size_t maxLength, std::vector<uint8_t>& bytes);
