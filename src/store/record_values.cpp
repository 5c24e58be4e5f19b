/*
 * Reads stored record values from raw bytes and decides whether a key and value fit the file they
 * came from. Every decoder checks the value's length before copying a fixed-size header out, so no
 * length inside the value is used to read past its end. DecodeUserPhoto and DecodeTemplate build
 * on the header decoders. FitsValue first applies FitsKey for the kind that RecordKindOf gave,
 * then checks the value's layout.
 */
#include "store/record_values.h"

#include <algorithm>
#include <cstring>

namespace {

// Only a flag of exactly 1 counts, so any other byte in the flag array does not count as a stored
// template.
size_t FlagCount(const EnrollHeader& header) {
  size_t n = 0;
  for (uint8_t flag : header.fingerFlags) n += flag == 1;
  return n;
}

}  // namespace

void CopyLeading(ValueBytes value, void* out, size_t size) {
  const size_t have = std::min(value.size(), size);
  if (have > 0) std::memcpy(out, value.data(), have);  // an empty value may come with no pointer
  // For example, a 5-byte value copied into 20 bytes gives its 5 bytes and then 15 zeros.
  std::memset(static_cast<uint8_t*>(out) + have, 0, size - have);
}

bool DecodeDeviceValue(ValueBytes value, DeviceRecord& record) {
  // Only the exact length passes, so a longer value is refused as well as a shorter one.
  if (value.size() != sizeof(DeviceRecord)) return false;
  std::memcpy(&record, value.data(), sizeof record);
  return true;
}

bool DecodeUserHeader(ValueBytes value, UserRecord& header) {
  if (value.size() < sizeof(UserRecord)) return false;
  std::memcpy(&header, value.data(), sizeof header);
  return true;
}

bool DecodeUserPhoto(ValueBytes value, ValueBytes& photo) {
  UserRecord header;
  // The subtraction cannot wrap, because DecodeUserHeader has already required at least a header's
  // worth of bytes. For example, a header followed by 100 bytes needs a photoLength of 100.
  if (!DecodeUserHeader(value, header) || header.photoLength != value.size() - sizeof header) return false;
  photo = value.subspan(sizeof header);
  return true;
}

bool DecodeEnrollHeader(ValueBytes value, EnrollHeader& header) {
  if (value.size() < sizeof(EnrollHeader)) return false;
  std::memcpy(&header, value.data(), sizeof header);
  return true;
}

bool DecodeTemplate(ValueBytes value, uint8_t finger, FingerTemplate& fingerTemplate) {
  EnrollHeader header;
  if (!DecodeEnrollHeader(value, header)) return false;
  // The bounds check comes before indexing fingerFlags, so an out-of-range finger is refused
  // without reading past the array.
  if (finger >= FINGER_COUNT || header.fingerFlags[finger] != 1) return false;
  // Scan only the entries that the value really holds; a flag without its
  // entry leaves the caller's buffer holding nothing of this user.
  const size_t entries =
      std::min(FlagCount(header), (value.size() - sizeof(EnrollHeader)) / sizeof(TemplateEntry));
  for (size_t i = 0; i < entries; ++i) {
    const uint8_t* entry = value.data() + sizeof(EnrollHeader) + i * sizeof(TemplateEntry);
    // Entries are matched by their own finger byte, not by their position, and the first match
    // wins.
    if (entry[offsetof(TemplateEntry, finger)] == finger) {
      std::memcpy(fingerTemplate.bytes, entry + offsetof(TemplateEntry, fingerTemplate),
                  sizeof fingerTemplate.bytes);
      return true;
    }
  }
  return false;
}

// Names are compared exactly; any other name, a path included, is Unknown.
RecordKind RecordKindOf(std::string_view fileName) {
  if (fileName == "Emp.db") return RecordKind::Users;
  if (fileName == "DeviceInfo.db") return RecordKind::Devices;
  if (fileName == "EnrollData.db") return RecordKind::Enrolments;
  return RecordKind::Unknown;
}

bool FitsKey(RecordKind kind, ValueBytes key) {
  switch (kind) {
    case RecordKind::Users:
      return key.size() == sizeof(uint32_t);
    case RecordKind::Devices:
      return key.size() == 1;
    case RecordKind::Enrolments:
      return key.size() == sizeof(EnrollKey);
    case RecordKind::Unknown:
      return false;
  }
  // Reached only for a value outside the enumerators.
  return false;
}

bool FitsValue(RecordKind kind, ValueBytes key, ValueBytes value) {
  if (!FitsKey(kind, key)) return false;
  switch (kind) {
    case RecordKind::Users:
      return value.size() >= sizeof(UserRecord);
    case RecordKind::Devices:
      return value.size() == sizeof(DeviceRecord);
    case RecordKind::Enrolments:
      // The header repeats the key's device and user.
      return value.size() >= sizeof(EnrollHeader) &&
             (value.size() - sizeof(EnrollHeader)) % sizeof(TemplateEntry) == 0 &&
             value[offsetof(EnrollHeader, deviceId)] == key[offsetof(EnrollKey, deviceId)] &&
             std::memcmp(value.data() + offsetof(EnrollHeader, userId), key.data() + offsetof(EnrollKey, userId),
                         sizeof(uint32_t)) == 0;
    case RecordKind::Unknown:
      return false;
  }
  return false;
}
