#pragma once
// Byte images of the records in the three record files. They are written to
// and read from the files as they are, so every layout is fixed: each field
// sits at its natural alignment, which leaves no padding anywhere (checked
// below), and the files are little-endian like the host.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "protocol/reader_types.h"

static_assert(std::endian::native == std::endian::little, "record files are little-endian");

constexpr size_t RECORD_NAME_UNITS = 32;  // UTF-16 units of a name field, terminator included
constexpr size_t FINGER_TEMPLATE_SIZE = 498;
constexpr uint8_t FINGER_COUNT = 3;

// FingerTemplate (the reader's opaque template) is the protocol's own type.
static_assert(sizeof(FingerTemplate) == FINGER_TEMPLATE_SIZE);

// "DeviceInfo.db" value; the key is the device id byte.
struct DeviceRecord {
  char16_t name[RECORD_NAME_UNITS];  // NUL-terminated
  uint8_t linkMode;                  // 0 = serial line, 1 = USB
  uint8_t comPort;                   // COMn, 1..8
  char password[14];                 // ANSI, NUL-padded; 14 bytes carry no terminator
  uint8_t registeredBy;              // 0 = added by hand, 4 = registered by a transfer
  uint8_t detectThreshold;
  uint8_t reserved82[2];
  uint32_t firmwareVersion;
  uint8_t reserved88[12];
  uint16_t userCount;
  uint16_t secondCount;
  uint16_t fingerprintCount;
  uint16_t cardCount;
  uint16_t reserved108;
  uint16_t reserved110;
  // The reader's settings block byte for byte; its baudCode also opens the
  // serial link, and its deviceId always equals the key.
  DeviceInfoBlock deviceInfo;
};

// "Emp.db" value header; the key is the user id. photoLength photo bytes follow.
struct UserRecord {
  uint32_t userId;
  char16_t name[RECORD_NAME_UNITS];  // NUL-terminated
  uint32_t photoLength;              // 0 = no photo
};

// "EnrollData.db" key: groups the records by device.
struct EnrollKey {
  uint8_t deviceId;
  uint8_t zero[3];
  uint32_t userId;
};

// "EnrollData.db" value header; one TemplateEntry per set finger flag follows,
// in the order the fingers were added.
struct EnrollHeader {
  uint8_t deviceId;
  uint8_t zero1[3];
  uint32_t userId;
  uint8_t level;  // level byte of the last template added
  uint8_t zero9[3];
  uint32_t cardId;                    // 0 = no card
  uint8_t fingerFlags[FINGER_COUNT];  // 1 = a template for that finger is stored
  uint8_t zero19;
};

struct TemplateEntry {
  uint8_t finger;
  FingerTemplate fingerTemplate;
};

static_assert(sizeof(DeviceRecord) == 132 && offsetof(DeviceRecord, linkMode) == 64 &&
              offsetof(DeviceRecord, password) == 66 && offsetof(DeviceRecord, firmwareVersion) == 84 &&
              offsetof(DeviceRecord, userCount) == 100 && offsetof(DeviceRecord, deviceInfo) == 112);
static_assert(sizeof(UserRecord) == 72 && offsetof(UserRecord, name) == 4 &&
              offsetof(UserRecord, photoLength) == 68);
static_assert(sizeof(EnrollKey) == 8 && offsetof(EnrollKey, userId) == 4);
static_assert(sizeof(EnrollHeader) == 20 && offsetof(EnrollHeader, level) == 8 &&
              offsetof(EnrollHeader, cardId) == 12 && offsetof(EnrollHeader, fingerFlags) == 16);
static_assert(sizeof(TemplateEntry) == 499);
static_assert(std::has_unique_object_representations_v<DeviceRecord> &&
                  std::has_unique_object_representations_v<UserRecord> &&
                  std::has_unique_object_representations_v<EnrollKey> &&
                  std::has_unique_object_representations_v<EnrollHeader> &&
                  std::has_unique_object_representations_v<TemplateEntry>,
              "records must have no padding bytes");

// The text of a name field: up to its terminator, never beyond the field.
inline std::u16string_view NameFieldText(const char16_t (&field)[RECORD_NAME_UNITS]) {
  size_t length = 0;
  while (length < RECORD_NAME_UNITS && field[length] != u'\0') ++length;
  return {field, length};
}

// Fills a name field with the text up to its first NUL, terminated and
// zero-padded. false (field untouched) when the text needs more than 31 units.
inline bool SetNameField(char16_t (&field)[RECORD_NAME_UNITS], std::u16string_view text) {
  text = text.substr(0, text.find(u'\0'));
  if (text.size() >= RECORD_NAME_UNITS) return false;
  for (size_t i = 0; i < RECORD_NAME_UNITS; ++i) field[i] = i < text.size() ? text[i] : u'\0';
  return true;
}

inline bool NameFieldTerminated(const char16_t (&field)[RECORD_NAME_UNITS]) {
  return NameFieldText(field).size() < RECORD_NAME_UNITS;
}
