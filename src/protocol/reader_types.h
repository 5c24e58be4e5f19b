#pragma once
// The data units and command codes of the reader's command set. The structs
// are raw byte layouts: they travel and are stored byte for byte.
#include <cstddef>
#include <cstdint>

// Command codes.
constexpr uint16_t CMD_SET_DETECT_THRESHOLD = 0x10C;
constexpr uint16_t CMD_GET_DETECT_THRESHOLD = 0x10D;
constexpr uint16_t CMD_GET_FIRMWARE_VERSION = 0x112;
constexpr uint16_t CMD_DETECT_FINGER_RELEASE = 0x113;
constexpr uint16_t CMD_DETECT_FINGER = 0x125;
constexpr uint16_t CMD_ADJUST_BRIGHTNESS = 0x196;
constexpr uint16_t CMD_ENROLL_FINGER = 0x200;
constexpr uint16_t CMD_DELETE_USER = 0x203;
constexpr uint16_t CMD_DELETE_ALL_USERS = 0x204;
constexpr uint16_t CMD_GET_ENROLL_COUNTS = 0x205;
constexpr uint16_t CMD_READ_TEMPLATE = 0x206;
constexpr uint16_t CMD_WRITE_TEMPLATE = 0x207;
constexpr uint16_t CMD_SET_DEVICE_INFO = 0x20B;
constexpr uint16_t CMD_GET_DEVICE_INFO = 0x20C;
constexpr uint16_t CMD_READ_IMAGE = 0x20D;
constexpr uint16_t CMD_DETECT_CARD = 0x20F;
constexpr uint16_t CMD_ENROLL_CARD = 0x210;
constexpr uint16_t CMD_WRITE_CARD = 0x211;
constexpr uint16_t CMD_SET_DEVICE_PASSWORD = 0x214;
constexpr uint16_t CMD_VERIFY_DEVICE_PASSWORD = 0x215;
constexpr uint16_t CMD_GET_USER_INFO = 0x216;
constexpr uint16_t CMD_INIT_DEVICE = 0x217;
constexpr uint16_t CMD_ENTER_ISP_MODE = 0x250;
constexpr uint16_t CMD_TEST_CONNECTION = 0x251;

// Reader results that the host itself produces or steers by.
constexpr int RESULT_OK = 0;
constexpr int RESULT_LINK_FAILURE = 3;
constexpr int RESULT_DUPLICATE = 25;
constexpr int RESULT_BAD_QUALITY = 33;
constexpr int RESULT_NO_SUCH_USER = 137;

constexpr size_t TEMPLATE_SIZE = 498;
constexpr size_t DEVICE_PASSWORD_SIZE = 14;
constexpr size_t DEVICE_INFO_SIZE = 20;

struct FingerTemplate {
  uint8_t bytes[TEMPLATE_SIZE];
};
static_assert(sizeof(FingerTemplate) == 498);

// The reader's operating settings, sent and received whole.
struct DeviceInfoBlock {
  uint8_t baudCode;        // 1..5 = 9600 .. 115200
  uint8_t deviceId;
  uint8_t wiegandMode;
  uint8_t identifyMode;
  uint8_t operationMode;   // 2 while enrolling, 1 otherwise
  uint8_t standbyTime;     // seconds
  uint8_t fingerTimeout;   // seconds
  uint8_t lockDelay;       // seconds
  uint8_t alarmTime;       // seconds
  uint8_t indicator;
  uint8_t reserved[10];    // the reader's; sent back as received
};
static_assert(sizeof(DeviceInfoBlock) == DEVICE_INFO_SIZE);
static_assert(offsetof(DeviceInfoBlock, deviceId) == 1);
static_assert(offsetof(DeviceInfoBlock, operationMode) == 4);
static_assert(offsetof(DeviceInfoBlock, indicator) == 9);

struct EnrollCounts {
  uint16_t userCount;
  uint16_t secondCount;  // kept, never shown
  uint16_t fingerprintCount;
  uint16_t cardCount;
};
static_assert(sizeof(EnrollCounts) == 8);

// One user as the reader reports it; flags are 0 or 1. The reply packs them
// as bits: a level byte (bits 0..2 per finger, bit 3) and a template word
// (bits 0..2 per finger, bit 10).
struct DeviceUserInfo {
  uint32_t userId;
  uint32_t cardId;         // 0 = no card
  uint8_t levelBytes[3];   // per finger 0..2
  uint8_t reserved1[7];
  uint8_t levelBit3;
  uint8_t hasTemplate[3];  // per finger 0..2
  uint8_t reserved2[7];
  uint8_t templateBit10;
  uint8_t reserved3[2];
};
static_assert(sizeof(DeviceUserInfo) == 32);
static_assert(offsetof(DeviceUserInfo, cardId) == 4);
static_assert(offsetof(DeviceUserInfo, levelBytes) == 8);
static_assert(offsetof(DeviceUserInfo, levelBit3) == 18);
static_assert(offsetof(DeviceUserInfo, hasTemplate) == 19);
static_assert(offsetof(DeviceUserInfo, templateBit10) == 29);
