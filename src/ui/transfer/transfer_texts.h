#pragma once
// String ids of the Upload/Download and Connection Setting dialogs. The texts
// the tables already carried keep their ids; the others live in the block
// from 62300.
#include <cstdint>

constexpr uint32_t IDS_UP_DOWNLOAD_CAPTION = 112;
constexpr uint32_t IDS_USER_LIST_IN = 123;  // "User List in %s"
constexpr uint32_t IDS_USER_LIST_GROUP = 184;
constexpr uint32_t IDS_NO_ITEMS_IN_USER_LIST = 303;
constexpr uint32_t IDS_OPERATION_CANCELED = 305;

constexpr uint32_t IDS_FROM_DEVICE_TO_PC = 62300;
constexpr uint32_t IDS_FROM_PC_TO_DEVICE = 62301;
constexpr uint32_t IDS_UPLOAD_DEVICE = 62302;
constexpr uint32_t IDS_DOWNLOAD_DEVICE = 62303;
constexpr uint32_t IDS_SELECT_ALL = 62304;
constexpr uint32_t IDS_SELECT_SOURCE_DEVICE = 62305;
constexpr uint32_t IDS_SELECT_USERS_TO_UPLOAD = 62306;

// Log lines; %u user id or reader index, %d finger or device id, %s result text.
constexpr uint32_t IDS_UPLOAD_FP_FAILED = 62307;
constexpr uint32_t IDS_UPLOAD_FP_DONE = 62308;
constexpr uint32_t IDS_GET_USER_INFO_FAILED = 62309;
constexpr uint32_t IDS_USER_IS_EMPTY = 62310;
constexpr uint32_t IDS_MSG_CAPTION = 62311;
constexpr uint32_t IDS_ERROR_WORD = 62312;
constexpr uint32_t IDS_DOWNLOAD_CARD_FAILED = 62313;
constexpr uint32_t IDS_DOWNLOAD_CARD_DONE = 62314;
constexpr uint32_t IDS_DOWNLOAD_FP_FAILED = 62315;
constexpr uint32_t IDS_DOWNLOAD_FP_DONE = 62316;
constexpr uint32_t IDS_CONNECTING_DEVICE = 62317;
constexpr uint32_t IDS_FAIL_WORD = 62318;
constexpr uint32_t IDS_SUCCESS_WORD = 62319;
// A selected user whose record went away, and a flagged finger without its template.
constexpr uint32_t IDS_USER_RECORD_GONE = 62322;
constexpr uint32_t IDS_TEMPLATE_MISSING = 62323;
// Verify after writing: the check box, a template that read back different or
// whose read was refused, the count that ends the log, and the closing message.
constexpr uint32_t IDS_VERIFY_AFTER_WRITE = 62324;
constexpr uint32_t IDS_VERIFY_FP_DIFFERS = 62325;
constexpr uint32_t IDS_VERIFY_FP_REFUSED = 62326;
constexpr uint32_t IDS_VERIFY_COUNT = 62327;
constexpr uint32_t IDS_VERIFY_MISMATCH_MESSAGE = 62328;

// Connection Setting.
constexpr uint32_t IDS_CONNECTION_SETTING_CAPTION = 62320;
constexpr uint32_t IDS_DEVICE_ALREADY_EXIST = 62321;
