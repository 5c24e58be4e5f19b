// "Emp.db": the PC-side user directory, a 72-byte header and an optional
// photo per user id.
#include <cstring>

#include "store/record_store.h"

namespace {

// Each stored value starts with a byte-for-byte UserRecord, and any photo bytes follow it.
constexpr size_t HEADER_SIZE = sizeof(UserRecord);

}  // namespace

// Creates a header-only record when the user is absent. Otherwise it rewrites only the name bytes
// inside the stored value. A name that SetNameField rejects gives STORE_ERROR, and nothing is
// written.
uint8_t CRecordStore::PutUserName(uint32_t userId, std::u16string_view name) {
  std::lock_guard<std::mutex> guard(lock);
  Bytes value;
  int result = Fetch(userDb.get(), &userId, sizeof userId, value);
  if (result == DB_NOTFOUND) {
    UserRecord header{};
    header.userId = userId;
    if (!SetNameField(header.name, name)) return STORE_ERROR;
    // The zero-initialised header has photoLength 0, so a new record is exactly HEADER_SIZE bytes.
    value.assign(reinterpret_cast<const uint8_t*>(&header),
                 reinterpret_cast<const uint8_t*>(&header) + HEADER_SIZE);
  } else {
    // Only the name changes; the photo and its length stay as stored.
    UserRecord header;
    if (result != 0 || !DecodeUserHeader(value, header)) return STORE_ERROR;
    if (!SetNameField(header.name, name)) return STORE_ERROR;
    // Copies the name back at its own offset, so the photo bytes and the other header fields keep
    // their stored values.
    std::memcpy(value.data() + offsetof(UserRecord, name), header.name, sizeof header.name);
  }
  return Store(userDb.get(), &userId, sizeof userId, value.data(), value.size()) == 0 ? STORE_OK
                                                                                      : STORE_ERROR;
}

// Requires an existing record and replaces everything after the header. A length of 0 stores the
// header alone with photoLength 0, which removes any photo.
uint8_t CRecordStore::PutUserPhoto(uint32_t userId, const uint8_t* bytes, size_t length) {
  std::lock_guard<std::mutex> guard(lock);
  // The engine sizes a value in 32 bits.
  if (length > UINT32_MAX - HEADER_SIZE || (length > 0 && !bytes)) return STORE_ERROR;
  Bytes value;
  int result = Fetch(userDb.get(), &userId, sizeof userId, value);
  if (result == DB_NOTFOUND) return STORE_NO_RECORD;
  UserRecord header;
  if (result != 0 || !DecodeUserHeader(value, header)) return STORE_ERROR;
  header.photoLength = static_cast<uint32_t>(length);
  Bytes updated(HEADER_SIZE + length);
  std::memcpy(updated.data(), &header, HEADER_SIZE);
  if (length > 0) std::memcpy(updated.data() + HEADER_SIZE, bytes, length);
  return Store(userDb.get(), &userId, sizeof userId, updated.data(), updated.size()) == 0 ? STORE_OK
                                                                                          : STORE_ERROR;
}

// Any nonzero Erase result becomes STORE_ERROR. Unlike the other methods, there is no
// STORE_NO_RECORD case here.
uint8_t CRecordStore::DeleteUserRecord(uint32_t userId) {
  std::lock_guard<std::mutex> guard(lock);
  return Erase(userDb.get(), &userId, sizeof userId) == 0 ? STORE_OK : STORE_ERROR;
}

uint8_t CRecordStore::DeleteUserPhoto(uint32_t userId) {
  std::lock_guard<std::mutex> guard(lock);
  Bytes value;
  int result = Fetch(userDb.get(), &userId, sizeof userId, value);
  if (result == DB_NOTFOUND) return STORE_NO_RECORD;
  UserRecord header;
  if (result != 0 || !DecodeUserHeader(value, header)) return STORE_ERROR;
  // Nothing is written when there is no photo to remove.
  if (header.photoLength == 0) return STORE_NO_PHOTO;
  header.photoLength = 0;
  // Storing only the header, with photoLength 0, cuts the photo bytes off the value.
  return Store(userDb.get(), &userId, sizeof userId, &header, HEADER_SIZE) == 0 ? STORE_OK : STORE_ERROR;
}

uint8_t CRecordStore::GetUser(uint32_t userId, UserRecord& header) {
  std::lock_guard<std::mutex> guard(lock);
  // The header only: a list looking up names must not read every photo.
  UserRecord read;
  uint32_t got = 0;
  // Reads at most HEADER_SIZE bytes and reports how many arrived in got. A value shorter than a
  // header is an error.
  int result = FetchHead(userDb.get(), &userId, sizeof userId, &read, HEADER_SIZE, got);
  if (result == DB_NOTFOUND) return STORE_NO_RECORD;
  if (result != 0 || got < HEADER_SIZE) return STORE_ERROR;
  // header is assigned only on success, so on any failure the caller's copy is unchanged.
  header = read;
  return STORE_OK;
}

// On STORE_OK, photo is a new[] buffer that the caller must delete[]. On every other result, photo
// and length are left untouched.
uint8_t CRecordStore::GetUserPhoto(uint32_t userId, uint8_t*& photo, uint32_t& length) {
  std::lock_guard<std::mutex> guard(lock);
  Bytes value;
  int result = Fetch(userDb.get(), &userId, sizeof userId, value);
  if (result == DB_NOTFOUND) return STORE_NO_RECORD;
  // A value that disagrees with its own photo length is not a user record.
  ValueBytes stored;
  if (result != 0 || !DecodeUserPhoto(value, stored)) return STORE_ERROR;
  // An empty photo allocates nothing.
  if (stored.empty()) return STORE_NO_PHOTO;
  photo = new uint8_t[stored.size()];
  std::memcpy(photo, stored.data(), stored.size());
  length = static_cast<uint32_t>(stored.size());
  return STORE_OK;
}

bool CRecordStore::UserExists(uint32_t userId) {
  std::lock_guard<std::mutex> guard(lock);
  Bytes value;
  // Any nonzero Fetch result, including a read error, reports the user as absent.
  return Fetch(userDb.get(), &userId, sizeof userId, value) == 0;
}

// FirstUser and NextUser share the single userCursor member, so a walk must start with FirstUser.
// Each NextUser continues from wherever the last step left the cursor.
bool CRecordStore::FirstUser(UserRecord& header) {
  std::lock_guard<std::mutex> guard(lock);
  return Step(userDb.get(), userCursor, DB_FIRST, &header, sizeof header);
}

bool CRecordStore::NextUser(UserRecord& header) {
  std::lock_guard<std::mutex> guard(lock);
  return Step(userDb.get(), userCursor, DB_NEXT, &header, sizeof header);
}
