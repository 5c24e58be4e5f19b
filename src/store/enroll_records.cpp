// "EnrollData.db": per (device, user) a 20-byte header followed by one
// 499-byte template entry per stored finger, in the order of addition.
#include <cstring>

#include "platform/debug_output.h"
#include "store/record_store.h"

namespace {

// Both sizes come from the structs, so the stored layout follows EnrollHeader and TemplateEntry.
constexpr size_t HEADER_SIZE = sizeof(EnrollHeader);
constexpr size_t ENTRY_SIZE = sizeof(TemplateEntry);

// Value-initialised first, so any padding bytes are zero; the key is stored as raw bytes, and two
// keys for the same pair must match byte for byte.
EnrollKey KeyOf(uint8_t devId, uint32_t userId) {
  EnrollKey key{};
  key.deviceId = devId;
  key.userId = userId;
  return key;
}

}  // namespace

// An existing record is left as it is and counts as success; a header-only record is created only
// for a missing key, and any other fetch error gives STORE_ERROR.
uint8_t CRecordStore::AddEnrollUser(uint8_t devId, uint32_t userId) {
  std::lock_guard<std::mutex> guard(lock);
  const EnrollKey key = KeyOf(devId, userId);
  Bytes value;
  int result = Fetch(enrollDb.get(), &key, sizeof key, value);
  DebugOutputF("EnrollUser Get DevID = %d, UserID = %u, Ret=%d\r\n", devId, userId, result);
  if (result == 0) return STORE_OK;
  if (result != DB_NOTFOUND) return STORE_ERROR;

  EnrollHeader header{};
  header.deviceId = devId;
  header.userId = userId;
  result = Store(enrollDb.get(), &key, sizeof key, &header, sizeof header);
  DebugOutputF("EnrollUser Put DevID = %d, UserID = %u, Ret=%d\r\n", devId, userId, result);
  return result == 0 ? STORE_OK : STORE_ERROR;
}

uint8_t CRecordStore::SetEnrollCard(uint8_t devId, uint32_t userId, uint32_t cardId) {
  std::lock_guard<std::mutex> guard(lock);
  const EnrollKey key = KeyOf(devId, userId);
  Bytes value;
  int result = Fetch(enrollDb.get(), &key, sizeof key, value);
  DebugOutputF("EnrollCard Get DevID = %d, UserID = %u, CardID=%u, Ret=%d\r\n", devId, userId, cardId,
               result);
  if (result == DB_NOTFOUND) return STORE_NO_RECORD;
  EnrollHeader header;
  if (result != 0 || !DecodeEnrollHeader(value, header)) return STORE_ERROR;
  header.cardId = cardId;
  // Only the header bytes are replaced; the template entries after them are stored back unchanged.
  std::memcpy(value.data(), &header, HEADER_SIZE);
  result = Store(enrollDb.get(), &key, sizeof key, value.data(), value.size());
  DebugOutputF("EnrollCard Put DevID = %d, UserID = %u, CardID=%u, Ret=%d\r\n", devId, userId, cardId,
               result);
  return result == 0 ? STORE_OK : STORE_ERROR;
}

uint8_t CRecordStore::AddTemplate(uint8_t devId, uint32_t userId, uint8_t finger, uint8_t level,
                                  const FingerTemplate& fingerTemplate) {
  std::lock_guard<std::mutex> guard(lock);
  // The finger index is rejected before it is used to index fingerFlags.
  if (finger >= FINGER_COUNT) return STORE_ERROR;  // the header has three finger flags
  const EnrollKey key = KeyOf(devId, userId);
  Bytes value;
  int result = Fetch(enrollDb.get(), &key, sizeof key, value);
  if (result == DB_NOTFOUND) return STORE_NO_RECORD;
  EnrollHeader header;
  if (result != 0 || !DecodeEnrollHeader(value, header)) return STORE_ERROR;

  // A finger's template is never replaced: the record must be deleted first.
  if (header.fingerFlags[finger] == 1) return STORE_FINGER_TAKEN;
  // Marks the finger as taken; level is overwritten by the latest template's level.
  header.fingerFlags[finger] = 1;
  header.level = level;
  std::memcpy(value.data(), &header, HEADER_SIZE);

  TemplateEntry entry;
  entry.finger = finger;
  entry.fingerTemplate = fingerTemplate;
  const auto* entryBytes = reinterpret_cast<const uint8_t*>(&entry);
  // The entry is appended to the end, so a header-only 20-byte value grows to 20 + 2 × 499 = 1018
  // bytes after two fingers.
  value.insert(value.end(), entryBytes, entryBytes + ENTRY_SIZE);

  DebugOutputF("ID=%u, FpNum=%u\r\n", header.userId, finger);
  return Store(enrollDb.get(), &key, sizeof key, value.data(), value.size()) == 0 ? STORE_OK : STORE_ERROR;
}

uint8_t CRecordStore::GetEnrollHeader(uint8_t devId, uint32_t userId, EnrollHeader& header) {
  std::lock_guard<std::mutex> guard(lock);
  const EnrollKey key = KeyOf(devId, userId);
  Bytes value;
  int result = Fetch(enrollDb.get(), &key, sizeof key, value);
  if (result == DB_NOTFOUND) return STORE_NO_RECORD;
  return result == 0 && DecodeEnrollHeader(value, header) ? STORE_OK : STORE_ERROR;
}

uint8_t CRecordStore::GetTemplate(uint8_t devId, uint32_t userId, uint8_t finger,
                                  FingerTemplate& fingerTemplate) {
  std::lock_guard<std::mutex> guard(lock);
  const EnrollKey key = KeyOf(devId, userId);
  Bytes value;
  int result = Fetch(enrollDb.get(), &key, sizeof key, value);
  if (result == DB_NOTFOUND) return STORE_NO_RECORD;
  EnrollHeader header;
  if (result != 0 || !DecodeEnrollHeader(value, header)) return STORE_ERROR;
  // The header is decoded first, so a damaged record gives STORE_ERROR rather than
  // STORE_NO_TEMPLATE.
  return DecodeTemplate(value, finger, fingerTemplate) ? STORE_OK : STORE_NO_TEMPLATE;
}

// Returns true when the erase fails, as the other bool writers in the store do.
bool CRecordStore::DeleteEnroll(uint8_t devId, uint32_t userId) {
  std::lock_guard<std::mutex> guard(lock);
  const EnrollKey key = KeyOf(devId, userId);
  return Erase(enrollDb.get(), &key, sizeof key) != 0;
}

bool CRecordStore::FirstEnroll(EnrollHeader& header) {
  std::lock_guard<std::mutex> guard(lock);
  // FirstEnroll places the shared enrollCursor and NextEnroll continues from it, so two walks must
  // not interleave.
  return Step(enrollDb.get(), enrollCursor, DB_FIRST, &header, sizeof header);
}

bool CRecordStore::NextEnroll(EnrollHeader& header) {
  std::lock_guard<std::mutex> guard(lock);
  return Step(enrollDb.get(), enrollCursor, DB_NEXT, &header, sizeof header);
}

uint8_t CRecordStore::GetDeviceEnrolls(uint8_t devId, std::vector<EnrollHeader>& headers) {
  std::lock_guard<std::mutex> guard(lock);
  headers.clear();
  std::vector<DeviceEnrollEntry> entries;
  // Stays false if the walk itself failed. The headers already collected are kept even when the
  // result is STORE_ERROR.
  bool whole = WalkDeviceEnrolls(devId, entries) == 0;
  for (const DeviceEnrollEntry& entry : entries) {
    // A value shorter than its header is not an enrolment record: never read past it.
    if (entry.got < HEADER_SIZE) {
      // The short entry is skipped and the rest are still listed, but the call then reports
      // STORE_ERROR.
      whole = false;
      continue;
    }
    headers.push_back(entry.header);
  }
  return whole ? STORE_OK : STORE_ERROR;
}

void CRecordStore::ChangeEnrollDevice(uint8_t oldDevId, uint8_t newDevId) {
  std::lock_guard<std::mutex> guard(lock);
  // Equal ids would store and then erase the same key, deleting every record, so this case returns
  // early.
  if (!opened || oldDevId == newDevId) return;
  // The range is read first and its cursor closed: no cursor sits on a record while it is moved.
  std::vector<DeviceEnrollEntry> entries;
  WalkDeviceEnrolls(oldDevId, entries);
  bool changed = false;
  for (const DeviceEnrollEntry& entry : entries) {
    const EnrollKey oldKey = KeyOf(oldDevId, entry.userId);
    Bytes value;
    // Records that can no longer be fetched, or have an empty value, are skipped.
    if (Fetch(enrollDb.get(), &oldKey, sizeof oldKey, value) != 0 || value.empty()) continue;
    // The value's leading byte is set to the new id, so the stored record agrees with its new key.
    value[0] = newDevId;
    const EnrollKey newKey = KeyOf(newDevId, entry.userId);
    // Written before the old one goes, so that a failure never loses the record.
    if (Store(enrollDb.get(), &newKey, sizeof newKey, value.data(), value.size(), false) != 0) continue;
    Erase(enrollDb.get(), &oldKey, sizeof oldKey, false);
    changed = true;
  }
  // The file is synced once, and only if at least one record moved.
  if (changed) SyncFile(enrollDb.get());
}

void CRecordStore::DeleteDeviceEnrolls(uint8_t devId) {
  std::lock_guard<std::mutex> guard(lock);
  if (!opened) return;
  std::vector<DeviceEnrollEntry> entries;
  WalkDeviceEnrolls(devId, entries);
  bool changed = false;
  for (const DeviceEnrollEntry& entry : entries) {
    const EnrollKey key = KeyOf(devId, entry.userId);
    // Counts as changed when any erase returns 0, so the file is synced if anything was removed.
    changed |= Erase(enrollDb.get(), &key, sizeof key, false) == 0;
  }
  if (changed) SyncFile(enrollDb.get());
}
