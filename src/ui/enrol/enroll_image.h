#pragma once
// The fingerprint image on its way from the reader to the screen: the raw
// rows (top first) become a padded image (bottom row first, each row padded
// to a multiple of four bytes) and then a 24-bit bottom-up grey bitmap, which
// the view draws upright into the image area.
#include <array>
#include <cstddef>
#include <cstdint>

#include "protocol/packet_frame.h"

constexpr size_t PADDED_ROW_BYTES = IMAGE_WIDTH + 2;                   // two filler bytes of 255
constexpr size_t PADDED_IMAGE_SIZE = PADDED_ROW_BYTES * IMAGE_HEIGHT;  // 64904
constexpr int DISPLAY_WIDTH = static_cast<int>(PADDED_ROW_BYTES);      // 244 pixels
constexpr int DISPLAY_HEIGHT = static_cast<int>(IMAGE_HEIGHT);         // 266 rows
constexpr size_t DISPLAY_ROW_BYTES = PADDED_ROW_BYTES * 3;             // 732
constexpr size_t DISPLAY_BITMAP_SIZE = DISPLAY_ROW_BYTES * IMAGE_HEIGHT;

// Where the bitmap lands: the image area of the dialog and, 2 pixels inside
// its top-left corner, the 242 x 266 destination (the two filler columns
// are squeezed in at the right edge).
constexpr int IMAGE_AREA_LEFT = 15;
constexpr int IMAGE_AREA_TOP = 15;
constexpr int IMAGE_AREA_WIDTH = 242;
constexpr int IMAGE_AREA_HEIGHT = 266;
constexpr int IMAGE_DRAW_OFFSET = 2;
constexpr int IMAGE_DRAW_WIDTH = 242;
constexpr int IMAGE_DRAW_HEIGHT = 266;

using PaddedImage = std::array<uint8_t, PADDED_IMAGE_SIZE>;

// Blue, green and red equal per pixel; rows of DISPLAY_ROW_BYTES, bottom row first.
struct DisplayBitmap {
  std::array<uint8_t, DISPLAY_BITMAP_SIZE> bytes;
};

// `raw`: IMAGE_SIZE bytes as ReadImage delivers them.
void PadImage(const uint8_t* raw, PaddedImage& padded);
void BuildDisplayBitmap(const PaddedImage& padded, DisplayBitmap& bitmap);
