/*
 * Holds the resource string ids that All Employee Manage loads with LoadResString: control labels
 * first, then message texts, plus one error text kept as a literal.
 */
#pragma once
// String ids of the All Employee Manage dialog.
#include <cstdint>

constexpr uint32_t IDS_DIRECTORY_CAPTION = 322;
constexpr uint32_t IDS_USER_ENROLL_GROUP = 308;
constexpr uint32_t IDS_USER_ID_LABEL = 259;
constexpr uint32_t IDS_NAME = 157;
constexpr uint32_t IDS_USER_ID_COLUMN_HEADING = 156;
constexpr uint32_t IDS_REGISTER = 165;
constexpr uint32_t IDS_DELETE = 151;
constexpr uint32_t IDS_PHOTO_GROUP = 161;
constexpr uint32_t IDS_OPEN = 162;
constexpr uint32_t IDS_CLOSE = 155;

// Employee Manage uses the same numbers, 215 and 216, for its name and user id checks, so both
// dialogs show the same texts.
constexpr uint32_t IDS_BAD_USER_ID = 216;
constexpr uint32_t IDS_INPUT_NAME = 215;
constexpr uint32_t IDS_NAME_TOO_LONG = 349;
constexpr uint32_t IDS_OVERWRITE_USER = 287;
constexpr uint32_t IDS_DATABASE_ERROR = 325;
constexpr uint32_t IDS_DELETE_USER = 254;
constexpr uint32_t IDS_DELETE_USER_FAILED = 288;
constexpr uint32_t IDS_REALLY_DELETE_PHOTO = 262;
constexpr uint32_t IDS_DELETE_PHOTO_FAILED = 289;

// Fixed English, never taken from a language module.
constexpr char16_t TEXT_CONVERT_JPG_ERROR[] = u"Convert jpg error";
