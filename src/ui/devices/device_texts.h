#pragma once
// Texts of the Device Manage, Verify Device Password and Device Name Input
// dialogs. Those the string tables carry are loaded by id; the others have no
// id in the tables yet and are built in (English in every language).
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
constexpr char16_t TEXT_COMMUNICATION_GROUP[] = u"Communication Information";
constexpr char16_t TEXT_OPERATION_GROUP[] = u"Operation Mode ";
constexpr char16_t TEXT_INFORMATION_GROUP[] = u"Device Information";
constexpr char16_t TEXT_COMMUNICATION_MODE[] = u"Communication Mode";
constexpr char16_t TEXT_COM_PORT[] = u"ComPort";
constexpr char16_t TEXT_BAUD_RATE[] = u"BaudRate";
constexpr char16_t TEXT_NEW_BAUD_RATE[] = u"New BaudRate";
constexpr char16_t TEXT_WIEGAND_MODE[] = u"Wiegand Mode";
constexpr char16_t TEXT_IDENTIFY_MODE[] = u"Identify Mode";
constexpr char16_t TEXT_FP_TIME_OUT[] = u"FP Time Out";
constexpr char16_t TEXT_STANDBY_TIME[] = u"Standby Time";
constexpr char16_t TEXT_LOCK_DELAY[] = u"Lock Delay";
constexpr char16_t TEXT_ALARM_TIME[] = u"Alarm Time";
constexpr char16_t TEXT_INDICATOR[] = u"Indicator";
constexpr char16_t TEXT_SECURITY_LEVEL[] = u"Security Level";
constexpr char16_t TEXT_SECOND[] = u"Second";
constexpr char16_t TEXT_USER_COUNT[] = u"User Count";
constexpr char16_t TEXT_FP_COUNT[] = u"FP Count";
constexpr char16_t TEXT_CARD_COUNT[] = u"Card Count";
constexpr char16_t TEXT_FIRMWARE[] = u"FW";
constexpr char16_t TEXT_ADD[] = u"Add";
constexpr char16_t TEXT_SET_INFORMATION[] = u"Set Information";
constexpr char16_t TEXT_GET_INFORMATION[] = u"Get Information";
constexpr char16_t TEXT_DEVICE_INIT[] = u"Device Init";
constexpr char16_t TEXT_AUTO_BRIGHTNESS[] = u"Auto Brightness Adjust";
constexpr char16_t TEXT_ENTER_ISP[] = u"Enter ISPMode";

// List entries.
constexpr char16_t TEXT_WIEGAND26[] = u"Wiegand26";
constexpr char16_t TEXT_WIEGAND34[] = u"Wiegand34";
constexpr char16_t TEXT_CARD_OR_FP[] = u"Card or FP";
constexpr char16_t TEXT_CARD_AND_FP[] = u"Card and FP";
constexpr char16_t TEXT_OFF[] = u"Off";
constexpr char16_t TEXT_ON[] = u"On";

// Form check, Add and Delete.
constexpr char16_t TEXT_BAD_DEVICE_ID[] = u"Please Input Correct Device ID";
constexpr char16_t TEXT_BAD_STANDBY_TIME[] = u"Please Input Correct Standby Time Out(0~180s)";
constexpr char16_t TEXT_BAD_LOCK_DELAY[] = u"Please Input Correct Lock Delay Time(0~99s)";
constexpr char16_t TEXT_BAD_FP_TIME_OUT[] = u"Invalid Value. Please input TimeOut(1-60).";
constexpr char16_t TEXT_SELECT_CONNECTION_MODE[] = u"Please Select Connection Mode";
constexpr char16_t TEXT_SELECT_COM_PORT[] = u"Please Select Comport";
constexpr char16_t TEXT_SELECT_BAUD_RATE[] = u"Please Select BaudRate";
constexpr char16_t TEXT_PASSWORD_TOO_LONG[] = u"Please Input less than 14 character";
constexpr char16_t TEXT_SELECT_WIEGAND[] = u"Please Select Wiegand Out Mode";
constexpr char16_t TEXT_SELECT_IDENTIFY[] = u"Please Select Identify Mode";
constexpr char16_t TEXT_BAD_ALARM_TIME_FORMAT[] = u"Please Input Correct Lock Alarm Time(%d~%ds)";
constexpr char16_t TEXT_SELECT_INDICATOR[] = u"Please select indicator state!";
constexpr char16_t TEXT_ENTER_INTEGER[] = u"Enter an integer.";
constexpr char16_t TEXT_DEVICES_FULL[] = u"Can not add device.\r\nDevices are Full.";
constexpr char16_t TEXT_INPUT_DEVICE_NAME[] = u"Please Input Device Name.";
constexpr char16_t TEXT_DEVICE_ID_EXISTS[] = u"Device ID is already exist.";
constexpr char16_t TEXT_DEVICE_NAME_EXISTS[] = u"Device Name is already exist.";
constexpr char16_t TEXT_REGISTERING_FAILED[] = u"Registering Device is Failed.";
constexpr char16_t TEXT_SELECT_DEVICE_TO_DELETE[] = u"Please Select Device To Delete";
constexpr char16_t TEXT_REALLY_DELETE[] = u"Do you want to really delete?";
// The name field takes 64 characters but a record holds 31.
constexpr char16_t TEXT_DEVICE_NAME_TOO_LONG[] =
    u"The device name is too long: at most 31 characters can be stored.";

// Reader operations.
constexpr char16_t TEXT_ONE_DEVICE_ONLY[] =
    u"If you communicate by rs232/rs485, Only one device must be connected!\r\nDo you check one more?";
constexpr char16_t TEXT_REALLY_SET_INFO[] = u"Do you really set device information?";
constexpr char16_t TEXT_REALLY_INIT[] = u"Do you really set device as primary device?";
constexpr char16_t TEXT_REALLY_ADJUST[] = u"Do you really adjust sensor bright?";
constexpr char16_t TEXT_SCREEN_SENSOR[] = u"Please screen sensor's light.";
constexpr char16_t TEXT_REALLY_ISP[] = u"Do you really set device as ISP mode?";
constexpr char16_t TEXT_SET_INFO_DONE[] = u"Setting device information to device is successed.";
constexpr char16_t TEXT_GET_INFO_DONE[] = u"Getting device information from device is successed.";
constexpr char16_t TEXT_INIT_DONE[] = u"Initializing device is successed.";
constexpr char16_t TEXT_ISP_DONE[] = u"Entering ISPMode is successed.";
constexpr char16_t TEXT_THREAD_FAILED[] = u"Failed to create thread";

// Verify Device Password and Device Name Input.
constexpr char16_t TEXT_VERIFY_PASSWORD_CAPTION[] = u"Verify Device Password Dialog";
constexpr char16_t TEXT_INPUT_DEVICE_PASSWORD[] = u"Please Input Device Password";
constexpr char16_t TEXT_DEVICE_NAME_CAPTION[] = u"Device Name Input Dialog";
constexpr char16_t TEXT_CONNECTED_DEVICE_ID[] = u"Connected Device ID is ";
constexpr char16_t TEXT_EMPTY_DEVICE_NAME[] = u"Please Input Device Name";
