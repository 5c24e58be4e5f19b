/*
 * String table ids loaded through LoadResString by the Password Verify and Setting dialogs and the
 * start-up settings notice, so each text comes from the language module active when it is loaded.
 */
#pragma once
// String ids of the Password Verify and Setting dialogs.
#include <cstdint>

#include "ui/common_texts.h"

constexpr uint32_t IDS_LANGUAGE_FIRST = 102;
constexpr uint32_t IDS_LANGUAGE_SECOND = 104;
constexpr uint32_t IDS_SETTING_CAPTION = 108;
constexpr uint32_t IDS_PASSWORD = 122;
constexpr uint32_t IDS_CONFIRM_PASSWORD = 125;
constexpr uint32_t IDS_PASSWORD_VERIFY = 190;
constexpr uint32_t IDS_PASSWORD_SETTING = 195;
constexpr uint32_t IDS_SET = 196;
constexpr uint32_t IDS_LANGUAGE_SETTING = 197;
constexpr uint32_t IDS_LANGUAGE = 198;
constexpr uint32_t IDS_PASSWORDS_DIFFER = 209;
constexpr uint32_t IDS_PASSWORD_NOT_CORRECT = 221;
constexpr uint32_t IDS_PASSWORD_SET = 222;
constexpr uint32_t IDS_FILE_IO_ERROR = 223;
constexpr uint32_t IDS_SELECT_LANGUAGE = 224;
constexpr uint32_t IDS_LANGUAGE_SET = 225;
constexpr uint32_t IDS_PASSWORD_LABEL = 260;
constexpr uint32_t IDS_NOT_ON_CD_DRIVE = 346;
// Used when the password passes the code-page check but needs more bytes than the field holds.
constexpr uint32_t IDS_PASSWORD_TOO_LONG = 62069;

// Told at start-up when the settings file could not be read.
constexpr uint32_t IDS_SETTINGS_DEFAULTS_IN_FORCE = 62550;
// Its %s is replaced by SettingsNotice with the kept file's path.
constexpr uint32_t IDS_SETTINGS_DAMAGED_KEPT = 62551;
