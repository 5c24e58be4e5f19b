#pragma once
// Private window messages the dialogs post to themselves (user range, base 1024).
#include <cstdint>

constexpr uint32_t WM_USER_BASE = 1024;
constexpr uint32_t WM_USER_DATA_TO_CONTROLS = 1034;
constexpr uint32_t WM_USER_CONTROLS_TO_DATA = 1035;
constexpr uint32_t WM_USER_ENABLE_CONTROLS = 1036;
constexpr uint32_t WM_USER_DISABLE_CONTROLS = 1037;
constexpr uint32_t WM_USER_WORK_DONE = 1038;  // wParam operation, lParam result
constexpr uint32_t WM_USER_IMAGE_READY = 1039;
constexpr uint32_t WM_USER_PROGRESS = 1040;    // wParam percent
constexpr uint32_t WM_USER_SCAN_STATE = 1041;  // wParam row, lParam state
// The enrolment worker has ended, with or without WM_USER_WORK_DONE (a
// refused operation mode ends it without): a headless caller waits for this.
constexpr uint32_t WM_USER_WORKER_ENDED = 1042;
