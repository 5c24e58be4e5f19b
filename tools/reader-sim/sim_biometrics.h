#pragma once
// Stand-ins for what a real sensor produces: a template and an image that
// depend only on which physical finger (pattern number) was placed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t SIM_TEMPLATE_SIZE = 498;
using SimTemplate = std::array<uint8_t, SIM_TEMPLATE_SIZE>;

SimTemplate MakeTemplate(uint32_t pattern);

// The pattern a template stands for when it was written by a host, so the
// same bytes written twice count as the same finger.
uint32_t PatternOfTemplate(const SimTemplate& bytes);

// 242 x 266 grey bytes, first row first: elliptic ridges on white. `capture`
// shifts them a little, as a finger never lands twice the same way.
std::vector<uint8_t> MakeFingerImage(uint32_t pattern, uint32_t capture);
