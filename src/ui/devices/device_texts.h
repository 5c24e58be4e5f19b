#pragma once
// String ids of the Device Manage, Verify Device Password and Device Name
// Input dialogs. The texts the tables already carried keep their ids; the
// others live in the block from 62001.
#include <cstdint>

constexpr uint32_t IDS_DEVICE_MANAGE_CAPTION = 110;
constexpr uint32_t IDS_DEVICE_LIST_GROUP = 113;
constexpr uint32_t IDS_DEVICE_NAME_LABEL = 115;
constexpr uint32_t IDS_DEVICE_ID_LABEL = 116;
constexpr uint32_t IDS_PASSWORD_LABEL_TEXT = 122;
constexpr uint32_t IDS_CONFIRM_PASSWORD_LABEL = 125;
constexpr uint32_t IDS_DELETE_BUTTON = 151;
constexpr uint32_t IDS_CLOSE_BUTTON = 155;
constexpr uint32_t IDS_OK_BUTTON = 191;
constexpr uint32_t IDS_CANCEL_BUTTON = 192;
constexpr uint32_t IDS_SELECT_DEVICE = 203;
constexpr uint32_t IDS_PASSWORDS_DO_NOT_MATCH = 209;
constexpr uint32_t IDS_DEVICE_PASSWORD_NOT_CORRECT = 221;
constexpr uint32_t IDS_CHECK_CONNECTION = 273;

// Panels, labels and buttons of Device Manage.
constexpr uint32_t IDS_COMMUNICATION_GROUP = 62001;
constexpr uint32_t IDS_OPERATION_GROUP = 62002;
constexpr uint32_t IDS_INFORMATION_GROUP = 62003;
constexpr uint32_t IDS_COMMUNICATION_MODE = 62004;
constexpr uint32_t IDS_COM_PORT = 62005;
constexpr uint32_t IDS_BAUD_RATE = 62006;
constexpr uint32_t IDS_NEW_BAUD_RATE = 62007;
constexpr uint32_t IDS_WIEGAND_MODE = 62008;
constexpr uint32_t IDS_IDENTIFY_MODE = 62009;
constexpr uint32_t IDS_FP_TIME_OUT = 62010;
constexpr uint32_t IDS_STANDBY_TIME = 62011;
constexpr uint32_t IDS_LOCK_DELAY = 62012;
constexpr uint32_t IDS_ALARM_TIME = 62013;
constexpr uint32_t IDS_INDICATOR = 62014;
constexpr uint32_t IDS_SECURITY_LEVEL = 62015;
constexpr uint32_t IDS_SECOND = 62016;
constexpr uint32_t IDS_USER_COUNT = 62017;
constexpr uint32_t IDS_FP_COUNT = 62018;
constexpr uint32_t IDS_CARD_COUNT = 62019;
constexpr uint32_t IDS_FIRMWARE = 62020;
constexpr uint32_t IDS_ADD = 62021;
constexpr uint32_t IDS_SET_INFORMATION = 62022;
constexpr uint32_t IDS_GET_INFORMATION = 62023;
constexpr uint32_t IDS_DEVICE_INIT = 62024;
constexpr uint32_t IDS_AUTO_BRIGHTNESS = 62025;
constexpr uint32_t IDS_ENTER_ISP = 62026;

// List entries.
constexpr uint32_t IDS_WIEGAND26 = 62027;
constexpr uint32_t IDS_WIEGAND34 = 62028;
constexpr uint32_t IDS_CARD_OR_FP = 62029;
constexpr uint32_t IDS_CARD_AND_FP = 62030;
constexpr uint32_t IDS_OFF = 62031;
constexpr uint32_t IDS_ON = 62032;

// Form check, Add and Delete.
constexpr uint32_t IDS_BAD_DEVICE_ID = 62033;
constexpr uint32_t IDS_BAD_STANDBY_TIME = 62034;
constexpr uint32_t IDS_BAD_LOCK_DELAY = 62035;
constexpr uint32_t IDS_BAD_FP_TIME_OUT = 62036;
constexpr uint32_t IDS_SELECT_CONNECTION_MODE = 62037;
constexpr uint32_t IDS_SELECT_COM_PORT = 62038;
constexpr uint32_t IDS_SELECT_BAUD_RATE = 62039;
constexpr uint32_t IDS_DEVICE_PASSWORD_TOO_LONG = 62040;
constexpr uint32_t IDS_SELECT_WIEGAND = 62041;
constexpr uint32_t IDS_SELECT_IDENTIFY = 62042;
constexpr uint32_t IDS_BAD_ALARM_TIME_FORMAT = 62043;
constexpr uint32_t IDS_SELECT_INDICATOR = 62044;
constexpr uint32_t IDS_ENTER_INTEGER = 62045;
constexpr uint32_t IDS_DEVICES_FULL = 62046;
constexpr uint32_t IDS_INPUT_DEVICE_NAME = 62047;
constexpr uint32_t IDS_DEVICE_ID_EXISTS = 62048;
constexpr uint32_t IDS_DEVICE_NAME_EXISTS = 62049;
constexpr uint32_t IDS_REGISTERING_FAILED = 62050;
constexpr uint32_t IDS_SELECT_DEVICE_TO_DELETE = 62051;
constexpr uint32_t IDS_REALLY_DELETE = 62052;
// The name field takes 64 characters but a record holds 31.
constexpr uint32_t IDS_DEVICE_NAME_TOO_LONG = 62053;

// Reader operations.
constexpr uint32_t IDS_ONE_DEVICE_ONLY = 62054;
constexpr uint32_t IDS_REALLY_SET_INFO = 62055;
constexpr uint32_t IDS_REALLY_INIT = 62056;
constexpr uint32_t IDS_REALLY_ADJUST = 62057;
constexpr uint32_t IDS_SCREEN_SENSOR = 62058;
constexpr uint32_t IDS_REALLY_ISP = 62059;
constexpr uint32_t IDS_SET_INFO_DONE = 62060;
constexpr uint32_t IDS_GET_INFO_DONE = 62061;
constexpr uint32_t IDS_INIT_DONE = 62062;
constexpr uint32_t IDS_ISP_DONE = 62063;

// Verify Device Password and Device Name Input.
constexpr uint32_t IDS_VERIFY_PASSWORD_CAPTION = 62064;
constexpr uint32_t IDS_INPUT_DEVICE_PASSWORD = 62065;
constexpr uint32_t IDS_DEVICE_NAME_CAPTION = 62066;
constexpr uint32_t IDS_CONNECTED_DEVICE_ID = 62067;
constexpr uint32_t IDS_EMPTY_DEVICE_NAME = 62068;

// A register row whose record cannot be read, chosen for an operation.
constexpr uint32_t IDS_RECORD_UNREADABLE = 62072;
// The sensor's brightness verdicts. Kept in the tables but never shown: the
// reader's verdict values have no agreed wording.
constexpr uint32_t IDS_BRIGHTNESS_TOO_HIGH = 62073;
constexpr uint32_t IDS_BRIGHTNESS_TOO_LOW = 62074;
constexpr uint32_t IDS_BRIGHTNESS_NORMAL = 62075;

// Fixed English, never taken from a language module.
constexpr char16_t TEXT_THREAD_FAILED[] = u"Failed to create thread";
