#pragma once
// Writes one record into a closed record file as it stands, bypassing the
// store's checks: how tests build damaged or inconsistent records.
#include <db_cxx.h>

#include <cstdint>
#include <string>
#include <vector>

inline bool PutRawRecord(const std::string& path, const std::vector<uint8_t>& key,
                         const std::vector<uint8_t>& value) {
  Db db(nullptr, DB_CXX_NO_EXCEPTIONS);
  if (db.open(nullptr, path.c_str(), nullptr, DB_BTREE, DB_CREATE, 0664) != 0) return false;
  Dbt k(const_cast<uint8_t*>(key.data()), static_cast<uint32_t>(key.size()));
  Dbt v(const_cast<uint8_t*>(value.data()), static_cast<uint32_t>(value.size()));
  bool stored = db.put(nullptr, &k, &v, 0) == 0;
  return db.close(0) == 0 && stored;
}

// An enrolment record of (device, user) whose header claims `flags` and
// which carries the given (finger, byte) template entries.
inline std::vector<uint8_t> RawEnrollValue(uint8_t device, uint32_t user, uint32_t card,
                                           std::vector<uint8_t> flags,
                                           const std::vector<std::pair<uint8_t, uint8_t>>& entries) {
  std::vector<uint8_t> value(20, 0);
  value[0] = device;
  for (int i = 0; i < 4; ++i) value[4 + i] = static_cast<uint8_t>(user >> (8 * i));
  for (int i = 0; i < 4; ++i) value[12 + i] = static_cast<uint8_t>(card >> (8 * i));
  for (size_t f = 0; f < flags.size() && f < 3; ++f) value[16 + f] = flags[f];
  for (const auto& [finger, fill] : entries) {
    value.push_back(finger);
    value.insert(value.end(), 498, fill);
  }
  return value;
}

inline std::vector<uint8_t> RawEnrollKey(uint8_t device, uint32_t user) {
  std::vector<uint8_t> key(8, 0);
  key[0] = device;
  for (int i = 0; i < 4; ++i) key[4 + i] = static_cast<uint8_t>(user >> (8 * i));
  return key;
}
