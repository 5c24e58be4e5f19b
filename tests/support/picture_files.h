#pragma once
// Picture bytes and files for the photo tests, made with Qt's own writers.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// A w x h picture with four coloured quadrants (red, green / blue, yellow).
inline QImage QuadrantImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bool right = x >= width / 2, bottom = y >= height / 2;
      QColor color = bottom ? (right ? Qt::yellow : Qt::blue) : (right ? Qt::green : Qt::red);
      image.setPixelColor(x, y, color);
    }
  }
  return image;
}

inline std::vector<uint8_t> EncodedImage(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return {bytes.begin(), bytes.end()};
}

// An 8-bit run-length BMP that ends at once: a few hundred bytes on disk,
// width x height pixels once decoded.
inline std::vector<uint8_t> RunLengthBitmap(int32_t width, int32_t height) {
  const uint32_t paletteSize = 256 * 4, dataOffset = 14 + 40 + paletteSize, dataSize = 2;
  std::vector<uint8_t> bytes(dataOffset + dataSize, 0);
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&bytes[at], &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, static_cast<uint32_t>(bytes.size()));
  put32(10, dataOffset);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  put16(26, 1);  // planes
  put16(28, 8);  // bits per pixel
  put32(30, 1);  // BI_RLE8
  put32(34, dataSize);
  put32(46, 256);  // colours used
  for (uint32_t i = 0; i < 256; ++i)
    bytes[54 + i * 4] = bytes[54 + i * 4 + 1] = bytes[54 + i * 4 + 2] = uint8_t(i);
  bytes[dataOffset] = 0;  // escape: end of bitmap
  bytes[dataOffset + 1] = 1;
  return bytes;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
