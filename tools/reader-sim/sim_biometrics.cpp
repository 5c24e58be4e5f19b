/*
 * Derives repeatable sensor output from a finger's pattern number. MakeTemplate scrambles the
 * pattern into template bytes, and PatternOfTemplate hashes stored bytes back to a pattern number
 * with the top bit set. MakeFingerImage draws ridge rings inside an ellipse; their spacing and
 * phase follow the pattern, and their centre moves with the capture count.
 */
#include "reader-sim/sim_biometrics.h"

#include <cmath>

#include "protocol/packet_frame.h"

SimTemplate MakeTemplate(uint32_t pattern) {
  SimTemplate bytes{};
  // The same pattern seeds the same state, so it always yields the same bytes.
  uint32_t state = pattern * 2654435761u + 0x9E3779B9u;
  for (auto& b : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    b = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

uint32_t PatternOfTemplate(const SimTemplate& bytes) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (uint8_t b : bytes) hash = (hash ^ b) * 16777619u;
  return hash | 0x80000000u;  // apart from the counted patterns of fresh fingers
}

std::vector<uint8_t> MakeFingerImage(uint32_t pattern, uint32_t capture) {
  std::vector<uint8_t> image(IMAGE_SIZE, 255);
  // capture % 5 moves the centre by -4..4 pixels in steps of 2, and capture % 3 moves it by -3, 0
  // or 3; capture 7 gives 0 and 0.
  const double cx = IMAGE_WIDTH / 2.0 + static_cast<double>(capture % 5) * 2.0 - 4.0;
  const double cy = IMAGE_HEIGHT / 2.0 + static_cast<double>(capture % 3) * 3.0 - 3.0;
  const double period = 6.0 + static_cast<double>(pattern % 4);
  const double phase = static_cast<double>(pattern % 97) / 15.0;
  for (size_t y = 0; y < IMAGE_HEIGHT; ++y) {
    for (size_t x = 0; x < IMAGE_WIDTH; ++x) {
      double dx = (static_cast<double>(x) - cx) / 95.0;
      double dy = (static_cast<double>(y) - cy) / 120.0;
      double r = std::sqrt(dx * dx + dy * dy);
      if (r > 1.0) continue;
      double ridge = std::sin(r * 120.0 / period * 6.2831853 + phase + dx * 2.0);
      image[y * IMAGE_WIDTH + x] = static_cast<uint8_t>(128.0 + 100.0 * ridge * (1.0 - 0.4 * r));
    }
  }
  return image;
}
