#pragma once
// A plain POSIX (ustar) tar archive held in memory: regular files only, flat
// names. Any tar program lists and extracts what this writes; reading refuses
// anything it did not expect rather than guessing.
#include <cstdint>
#include <string>
#include <vector>

struct TarMember {
  std::string name;  // no directories: at most 99 bytes, no '/'
  std::string bytes;
};

// The archive image, end-of-archive blocks included.
std::string WriteTarArchive(const std::vector<TarMember>& members, int64_t modificationTime);

// False with a reason when the image is not a complete archive of regular
// files: a header whose checksum does not add up, a member running past the
// end, or no end-of-archive block (a truncated copy).
bool ReadTarArchive(const std::string& image, std::vector<TarMember>& members, std::string& reason);
