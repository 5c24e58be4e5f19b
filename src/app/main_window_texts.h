/*
 * String ids for the main window's caption, buttons, device list and link states. The dialog turns
 * each into text with LoadResString. The two About folder ids sit in a separate, higher range.
 */
#pragma once
// String ids of the main window.
#include <cstdint>

#include "ui/common_texts.h"

constexpr uint32_t IDS_ABOUT_ITEM = 101;
// The About box's folder lines.
constexpr uint32_t IDS_ABOUT_DATA_FOLDER = 62076;
constexpr uint32_t IDS_ABOUT_SETTINGS_FOLDER = 62077;
constexpr uint32_t IDS_MAIN_CAPTION = 105;
constexpr uint32_t IDS_DEVICE_MANAGE = 110;
constexpr uint32_t IDS_EMPLOYEE_MANAGE = 111;
constexpr uint32_t IDS_UP_DOWNLOAD = 112;
constexpr uint32_t IDS_DEVICE_LIST = 113;
constexpr uint32_t IDS_ALL_EMPLOYEE_MANAGE = 284;
constexpr uint32_t IDS_DEVICE_SCAN = 285;
constexpr uint32_t IDS_CONNECTING = 292;
constexpr uint32_t IDS_LINK_STATE = 295;
constexpr uint32_t IDS_ON_LINE = 341;
constexpr uint32_t IDS_OFF_LINE = 342;
