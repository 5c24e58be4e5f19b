#pragma once
// String ids of the main window's menu. The menu comes with the language
// module; these ids lie apart from the dialog texts so neither range can grow
// into the other.
#include <cstdint>

constexpr uint32_t IDS_MENU_FILE = 61001;     // "File"
constexpr uint32_t IDS_MENU_SETTING = 61002;  // "Setting"
constexpr uint32_t IDS_MENU_EXIT = 61003;     // "EXIT"
