#pragma once
// One decoded picture (BMP, JPEG, PNG, GIF ...), the imaging service's only
// face to the core. Decoding never allocates more than the picture limit, so a
// file that declares a huge size gives an empty picture instead of exhausting
// memory; bytes that are not a picture give an empty picture too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPicture {
 public:
  CPicture();
  virtual ~CPicture();
  CPicture(const CPicture&) = delete;
  CPicture& operator=(const CPicture&) = delete;

  // Each load releases the previous picture first; true when one decoded.
  bool LoadFromFile(const std::u16string& path);
  bool LoadFromMemory(const uint8_t* bytes, size_t length);
  void Release();

  bool Empty() const;
  int Width() const;
  int Height() const;

  // Baseline JPEG of the picture at quality 0 to 100; false when empty or
  // the encoder fails (then jpeg is left empty).
  bool SaveAsJpeg(int quality, std::vector<uint8_t>& jpeg) const;

  struct Image;  // the toolkit's image, reachable through picture_image.h

 private:
  friend const Image& PictureImageOf(const CPicture& picture);
  std::unique_ptr<Image> image;
};

// Decoding refuses pictures whose pixels would need more than this: room for
// a 24-megapixel photo, and set on every read so neither Qt's default nor its
// environment variable decides it.
constexpr int PICTURE_ALLOCATION_LIMIT_MB = 100;
