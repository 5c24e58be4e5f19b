// Reads of a record's leading header only. The engine hands over just the
// bytes asked for (a partial read into our own buffer), so a list of names
// or of one reader's users never pulls photos or templates through memory.
#include <cstring>

#include "store/record_store.h"

int CRecordStore::FetchHead(Db* db, const void* keyBytes, uint32_t keySize, void* out, uint32_t size,
                            uint32_t& got) {
  got = 0;
  if (!opened) return EINVAL;
  Dbt key(const_cast<void*>(keyBytes), keySize);
  Dbt data;
  data.set_data(out);
  data.set_ulen(size);
  data.set_flags(DB_DBT_USERMEM | DB_DBT_PARTIAL);
  data.set_doff(0);
  data.set_dlen(size);
  int result = db->get(nullptr, &key, &data, 0);
  if (result == 0) got = data.get_size();
  return result;
}

int CRecordStore::WalkDeviceEnrolls(uint8_t devId, std::vector<DeviceEnrollEntry>& entries) {
  if (!opened) return EINVAL;
  Dbc* cursor = nullptr;
  int result = enrollDb->cursor(nullptr, &cursor, 0);
  if (result != 0) return result;

  // The key starts with the device id: one reader's records are one range.
  // Keys come back in the engine's memory and are copied out at once.
  EnrollKey first{};
  first.deviceId = devId;
  Dbt key(&first, sizeof first);
  DeviceEnrollEntry entry{};
  Dbt data;
  data.set_data(&entry.header);
  data.set_ulen(sizeof entry.header);
  data.set_flags(DB_DBT_USERMEM | DB_DBT_PARTIAL);
  data.set_doff(0);
  data.set_dlen(sizeof entry.header);

  for (uint32_t flag = DB_SET_RANGE;; flag = DB_NEXT) {
    std::memset(&entry.header, 0, sizeof entry.header);
    result = cursor->get(&key, &data, flag);
    if (result != 0) break;
    const auto* found = static_cast<const uint8_t*>(key.get_data());
    if (key.get_size() == 0 || found[0] != devId) break;
    if (key.get_size() != sizeof(EnrollKey)) continue;  // not an enrolment key (a file written elsewhere)
    std::memcpy(&entry.userId, found + offsetof(EnrollKey, userId), sizeof entry.userId);
    entry.got = data.get_size();
    entries.push_back(entry);
  }
  cursor->close();
  return result == DB_NOTFOUND ? 0 : result;
}
