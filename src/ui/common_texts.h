#pragma once
// String ids that several windows share.
#include <cstdint>

constexpr uint32_t IDS_EXIT = 109;
constexpr uint32_t IDS_DEVICE_NAME = 115;
constexpr uint32_t IDS_DEVICE_ID = 116;
constexpr uint32_t IDS_OK = 191;
constexpr uint32_t IDS_CANCEL = 192;
// Shown when a window has no view in this build.
constexpr uint32_t IDS_WINDOW_NOT_AVAILABLE = 62070;
// Marks a register row whose record cannot be read, in every list of devices.
constexpr uint32_t IDS_UNREADABLE_RECORD = 62071;
