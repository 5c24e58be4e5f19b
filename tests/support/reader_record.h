/*
 * Builds a reader's DeviceRecord from defaults that each test can override; every field it does
 * not set stays zero.
 */
#pragma once
// A register entry for a reader as tests and demos need it.
#include <algorithm>
#include <cstring>
#include <string>

#include "store/record_layouts.h"

struct ReaderRecordFields {
  uint8_t id = 1;
  std::u16string name = u"Door";
  const char* password = "1234";
  uint8_t linkMode = 0;  // serial
  uint8_t comPort = 1;   // COM1
  uint8_t baudCode = 5;  // 115200
};

inline DeviceRecord ReaderRecord(const ReaderRecordFields& fields) {
  DeviceRecord record{};
  SetNameField(record.name, fields.name);
  record.linkMode = fields.linkMode;
  record.comPort = fields.comPort;
  // The password is copied without a terminator and cut at the field size, so a shorter password
  // keeps the zero fill after it.
  std::memcpy(record.password, fields.password, std::min(std::strlen(fields.password), sizeof record.password));
  record.deviceInfo.baudCode = fields.baudCode;
  record.deviceInfo.deviceId = fields.id;
  return record;
}
