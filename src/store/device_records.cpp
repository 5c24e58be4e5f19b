// "DeviceInfo.db": one 132-byte record per registered reader, keyed by its id byte.
#include "store/record_store.h"

bool CRecordStore::PutDevice(uint8_t devId, const DeviceRecord& record) {
  std::lock_guard<std::mutex> guard(lock);
  if (!NameFieldTerminated(record.name)) return true;  // readers of the name would run past the field
  return Store(deviceDb.get(), &devId, sizeof devId, &record, sizeof record) != 0;
}

bool CRecordStore::DeleteDevice(uint8_t devId) {
  std::lock_guard<std::mutex> guard(lock);
  return Erase(deviceDb.get(), &devId, sizeof devId) != 0;
}

bool CRecordStore::UpdateDevice(uint8_t oldDevId, const DeviceRecord& record) {
  std::lock_guard<std::mutex> guard(lock);
  if (!NameFieldTerminated(record.name)) return true;
  const uint8_t newDevId = record.deviceInfo.deviceId;
  // The new key is written before the old one goes: a failed write, or a
  // crash between the two, must not leave the device under neither id.
  if (Store(deviceDb.get(), &newDevId, sizeof newDevId, &record, sizeof record) != 0) return true;
  if (newDevId != oldDevId) Erase(deviceDb.get(), &oldDevId, sizeof oldDevId);
  return false;
}

uint8_t CRecordStore::GetDevice(uint8_t devId, DeviceRecord* record) {
  std::lock_guard<std::mutex> guard(lock);
  return GetDeviceLocked(devId, record);
}

uint8_t CRecordStore::GetDeviceLocked(uint8_t devId, DeviceRecord* record) {
  Bytes value;
  int result = Fetch(deviceDb.get(), &devId, sizeof devId, value);
  if (result == DB_NOTFOUND) return STORE_NO_DEVICE;
  if (result != 0) return STORE_ERROR;
  DeviceRecord read;
  if (!DecodeDeviceValue(value, read)) return STORE_ERROR;
  read.deviceInfo.deviceId = devId;  // the key is the id (a foreign file may disagree)
  if (record) *record = read;
  return STORE_OK;
}

bool CRecordStore::DeviceExists(uint8_t devId) {
  std::lock_guard<std::mutex> guard(lock);
  return GetDeviceLocked(devId, nullptr) == STORE_OK;
}

bool CRecordStore::FirstDevice(DeviceRecord& record) {
  std::lock_guard<std::mutex> guard(lock);
  return StepDevice(DB_FIRST, record);
}

bool CRecordStore::NextDevice(DeviceRecord& record) {
  std::lock_guard<std::mutex> guard(lock);
  return StepDevice(DB_NEXT, record);
}

// A record is known by its key: one whose id byte says otherwise (written
// elsewhere) is listed, and so removed, under its key.
bool CRecordStore::StepDevice(uint32_t flag, DeviceRecord& record) {
  Dbt key;
  Dbt data;
  if (!StepEntry(deviceDb.get(), deviceCursor, flag, key, data)) return false;
  CopyLeading(EntryBytes(data), &record, sizeof record);
  if (key.get_size() == 1) record.deviceInfo.deviceId = EntryBytes(key)[0];
  return true;
}

bool CRecordStore::StepDeviceEntry(uint32_t flag, DeviceEntry& entry) {
  Dbt key;
  Dbt data;
  if (!StepEntry(deviceDb.get(), deviceCursor, flag, key, data)) return false;
  entry = DeviceEntry{};
  if (key.get_size() >= 1) entry.id = EntryBytes(key)[0];
  entry.readable = key.get_size() == 1 && DecodeDeviceValue(EntryBytes(data), entry.record);
  return true;
}

bool CRecordStore::FirstDeviceEntry(DeviceEntry& entry) {
  std::lock_guard<std::mutex> guard(lock);
  return StepDeviceEntry(DB_FIRST, entry);
}

bool CRecordStore::NextDeviceEntry(DeviceEntry& entry) {
  std::lock_guard<std::mutex> guard(lock);
  return StepDeviceEntry(DB_NEXT, entry);
}

uint8_t CRecordStore::FindDeviceLocked(std::u16string_view name, uint8_t& devId) {
  name = name.substr(0, name.find(u'\0'));
  DeviceEntry entry;
  // An unreadable value has no name to match.
  for (bool more = StepDeviceEntry(DB_FIRST, entry); more; more = StepDeviceEntry(DB_NEXT, entry)) {
    if (entry.readable && NameFieldText(entry.record.name) == name) {
      devId = entry.id;
      return STORE_OK;
    }
  }
  return STORE_NO_DEVICE;
}

uint8_t CRecordStore::FindDeviceByName(std::u16string_view name, uint8_t& devId) {
  std::lock_guard<std::mutex> guard(lock);
  return FindDeviceLocked(name, devId);
}

bool CRecordStore::DeviceNameExists(std::u16string_view name) {
  std::lock_guard<std::mutex> guard(lock);
  uint8_t ignored = 0;
  return FindDeviceLocked(name, ignored) == STORE_OK;
}
