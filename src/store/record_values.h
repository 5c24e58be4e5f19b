#pragma once
// Stored record values read from their bytes, with no engine in sight: every
// read of the store and the salvage of a damaged file decide here what a
// value holds and whether it fits its file. The bytes may come from any
// program, so nothing here trusts a length that the value itself carries.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "store/record_layouts.h"

using ValueBytes = std::span<const uint8_t>;

// The leading `size` bytes of a value into out; a shorter value (even an
// empty one) reads as zeros beyond its end.
void CopyLeading(ValueBytes value, void* out, size_t size);

// "DeviceInfo.db": exactly one record, its id byte as stored (a record
// written elsewhere may disagree with its key).
bool DecodeDeviceValue(ValueBytes value, DeviceRecord& record);

// "Emp.db": the header of a value of at least its size.
bool DecodeUserHeader(ValueBytes value, UserRecord& header);
// The photo of a value whose header's length agrees with the bytes after
// it; false for a value that does not (it is no user record). An empty
// photo is a well-formed value.
bool DecodeUserPhoto(ValueBytes value, ValueBytes& photo);

// "EnrollData.db": the header of a value of at least its size.
bool DecodeEnrollHeader(ValueBytes value, EnrollHeader& header);
// The template stored for a finger: its flag set and its entry among those
// the value really holds. false leaves fingerTemplate untouched.
bool DecodeTemplate(ValueBytes value, uint8_t finger, FingerTemplate& fingerTemplate);

// Which keys and values belong to each record file, by its name.
enum class RecordKind { Users, Devices, Enrolments, Unknown };
RecordKind RecordKindOf(std::string_view fileName);
bool FitsKey(RecordKind kind, ValueBytes key);
// A value fits its file's layout: a whole device record; a user header (a
// photo that disagrees with its length is still the user's name); an
// enrolment header that repeats its key, followed by whole template entries.
bool FitsValue(RecordKind kind, ValueBytes key, ValueBytes value);
