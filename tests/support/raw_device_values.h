#pragma once
// Device values of any length written straight into "DeviceInfo.db", as a
// file written by another program may hold them. The record store must not
// have the file open meanwhile.
#include <db_cxx.h>

#include <cstdint>
#include <string>
#include <vector>

#include "store/record_layouts.h"

inline bool PutRawDeviceValue(const std::string& directory, uint8_t id, const std::vector<uint8_t>& value) {
  Db db(nullptr, DB_CXX_NO_EXCEPTIONS);
  if (db.open(nullptr, (directory + "DeviceInfo.db").c_str(), nullptr, DB_BTREE, DB_CREATE, 0600) != 0) {
    db.close(0);
    return false;
  }
  Dbt key(&id, sizeof id);
  Dbt data(const_cast<uint8_t*>(value.data()), static_cast<uint32_t>(value.size()));
  const bool stored = db.put(nullptr, &key, &data, 0) == 0 && db.sync(0) == 0;
  return db.close(0) == 0 && stored;
}

// `length` bytes that begin like a device record of `id` named `name`, so a
// reader that ignored the length would show them as a device.
inline std::vector<uint8_t> DeviceValueOfLength(size_t length, uint8_t id, const std::u16string& name) {
  DeviceRecord record{};
  SetNameField(record.name, name);
  record.deviceInfo.deviceId = id;
  std::vector<uint8_t> value(length, 0);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  for (size_t i = 0; i < length && i < sizeof record; ++i) value[i] = bytes[i];
  return value;
}
