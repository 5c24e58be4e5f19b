#pragma once
// The fuzzer's bytes as a stream that the fake peers hand out piece by piece.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzInput {
 public:
  FuzzInput(const uint8_t* bytes, size_t length) : data(bytes), size(length) {}

  bool Empty() const { return pos >= size; }
  uint8_t Byte() { return Empty() ? 0 : data[pos++]; }
  uint16_t U16() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  // Copies up to `length` bytes; returns how many there were.
  size_t Take(uint8_t* out, size_t length) {
    size_t n = std::min(length, size - std::min(pos, size));
    if (n > 0) std::memcpy(out, data + pos, n);
    pos += n;
    return n;
  }

 private:
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
};
