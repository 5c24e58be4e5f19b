/*
 * Turns a raw fingerprint image, top row first, into padded bottom-up rows and then into three
 * equal bytes per pixel for the view.
 */
#include "ui/enrol/enroll_image.h"

#include <algorithm>
#include <cstring>

void PadImage(const uint8_t* raw, PaddedImage& padded) {
  for (size_t row = 0; row < IMAGE_HEIGHT; ++row) {
    uint8_t* target = padded.data() + row * PADDED_ROW_BYTES;
    // Padded row 0 takes the raw image's last row, so the rows come out bottom first.
    std::memcpy(target, raw + (IMAGE_HEIGHT - 1 - row) * IMAGE_WIDTH, IMAGE_WIDTH);
    target[IMAGE_WIDTH] = target[IMAGE_WIDTH + 1] = 255;
  }
}

void BuildDisplayBitmap(const PaddedImage& padded, DisplayBitmap& bitmap) {
  uint8_t* pixel = bitmap.bytes.data();
  for (uint8_t grey : padded) {
    std::fill_n(pixel, 3, grey);
    pixel += 3;
  }
}
