#pragma once
// A register entry for a reader as tests and demos need it.
#include <algorithm>
#include <cstring>
#include <string>

#include "store/record_layouts.h"

struct ReaderRecordSpec {
  uint8_t id = 1;
  std::u16string name = u"Door";
  const char* password = "1234";
  uint8_t linkMode = 0;  // serial
  uint8_t comPort = 1;   // COM1
  uint8_t baudCode = 5;  // 115200
};

inline DeviceRecord ReaderRecord(const ReaderRecordSpec& spec) {
  DeviceRecord record{};
  SetNameField(record.name, spec.name);
  record.linkMode = spec.linkMode;
  record.comPort = spec.comPort;
  std::memcpy(record.password, spec.password, std::min(std::strlen(spec.password), sizeof record.password));
  record.deviceInfo.baudCode = spec.baudCode;
  record.deviceInfo.deviceId = spec.id;
  return record;
}
