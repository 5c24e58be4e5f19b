// Stored values as any program may have written them, decoded in memory the
// way the store's reads and the salvage of a damaged file decode them: every
// decode stays inside the value, and what a decode accepts is exactly the
// stored bytes and fits its file's layout.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "store/record_values.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

// The value's leading bytes, then zeros: what a list step reads.
template <typename Record>
void CheckLeading(ValueBytes value) {
  Record record;
  std::memset(&record, 0xCC, sizeof record);
  CopyLeading(value, &record, sizeof record);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  for (size_t i = 0; i < sizeof record; ++i) Require(bytes[i] == (i < value.size() ? value[i] : 0));
}

void CheckDevice(ValueBytes key, ValueBytes value) {
  DeviceRecord record;
  const bool accepted = DecodeDeviceValue(value, record);
  Require(accepted == (value.size() == sizeof record));
  if (accepted) Require(std::memcmp(&record, value.data(), sizeof record) == 0);
  Require(FitsValue(RecordKind::Devices, key, value) == (accepted && key.size() == 1));
}

void CheckUser(ValueBytes key, ValueBytes value) {
  UserRecord header;
  const bool accepted = DecodeUserHeader(value, header);
  Require(accepted == (value.size() >= sizeof header));
  Require(FitsValue(RecordKind::Users, key, value) == (accepted && key.size() == 4));
  ValueBytes photo;
  const bool whole = DecodeUserPhoto(value, photo);
  if (!accepted) {
    Require(!whole);
    return;
  }
  Require(std::memcmp(&header, value.data(), sizeof header) == 0);
  Require(whole == (header.photoLength == value.size() - sizeof header));
  if (whole)
    Require(photo.data() == value.data() + sizeof header && photo.size() == header.photoLength);
}

// The entry a template read must find, worked out the long way.
const uint8_t* StoredEntry(ValueBytes value, const EnrollHeader& header, uint8_t finger) {
  if (finger >= FINGER_COUNT || header.fingerFlags[finger] != 1) return nullptr;
  size_t flags = 0;
  for (uint8_t flag : header.fingerFlags) flags += flag == 1;
  for (size_t i = 0; i < flags; ++i) {
    const size_t at = sizeof header + i * sizeof(TemplateEntry);
    if (at + sizeof(TemplateEntry) > value.size()) return nullptr;
    if (value[at] == finger) return value.data() + at;
  }
  return nullptr;
}

void CheckEnrolment(ValueBytes key, ValueBytes value) {
  EnrollHeader header;
  const bool accepted = DecodeEnrollHeader(value, header);
  Require(accepted == (value.size() >= sizeof header));
  for (uint8_t finger = 0; finger <= FINGER_COUNT; ++finger) {
    FingerTemplate found;
    std::memset(&found, 0xCC, sizeof found);
    const bool read = DecodeTemplate(value, finger, found);
    const uint8_t* entry = accepted ? StoredEntry(value, header, finger) : nullptr;
    Require(read == (entry != nullptr));
    if (read) Require(std::memcmp(found.bytes, entry + 1, sizeof found.bytes) == 0);
  }
  if (FitsValue(RecordKind::Enrolments, key, value)) {
    Require(accepted && key.size() == sizeof(EnrollKey));
    Require((value.size() - sizeof header) % sizeof(TemplateEntry) == 0);
    EnrollKey stored;
    std::memcpy(&stored, key.data(), sizeof stored);
    Require(header.deviceId == stored.deviceId && header.userId == stored.userId);
  }
}

}  // namespace

// Input: a key length byte (0..11), the key, then the value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t keySize = std::min<size_t>(data[0] % 12, size - 1);
  // Key and value in buffers of their own exact size, so that a read past
  // either is caught at once.
  const std::vector<uint8_t> key(data + 1, data + 1 + keySize);
  const std::vector<uint8_t> value(data + 1 + keySize, data + size);
  const ValueBytes keyBytes(key);
  const ValueBytes valueBytes(value);

  CheckLeading<DeviceRecord>(valueBytes);
  CheckLeading<UserRecord>(valueBytes);
  CheckLeading<EnrollHeader>(valueBytes);
  CheckDevice(keyBytes, valueBytes);
  CheckUser(keyBytes, valueBytes);
  CheckEnrolment(keyBytes, valueBytes);
  for (RecordKind kind : {RecordKind::Users, RecordKind::Devices, RecordKind::Enrolments})
    if (!FitsKey(kind, keyBytes)) Require(!FitsValue(kind, keyBytes, valueBytes));
  Require(!FitsKey(RecordKind::Unknown, keyBytes) && !FitsValue(RecordKind::Unknown, keyBytes, valueBytes));
  return 0;
}
