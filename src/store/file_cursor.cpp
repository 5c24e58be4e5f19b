/*
 * Keeps one iteration over an engine file alive across writes. Get records the key of each record
 * it returns, Park closes the engine cursor but keeps that key, and the next DB_NEXT opens a new
 * cursor and seeks back to the key. Close forgets the position entirely.
 */
#include "store/file_cursor.h"

#include <algorithm>
#include <cstring>

namespace {

// Empty bytes skip memcmp, since the engine key may then have no data pointer.
bool SameKey(const Dbt& key, const std::vector<uint8_t>& bytes) {
  return key.get_size() == bytes.size() &&
         (bytes.empty() || std::memcmp(key.get_data(), bytes.data(), bytes.size()) == 0);
}

// Hands the key found by position over in the form the caller asked for.
void CopyKey(const Dbt& found, Dbt& key) {
  if (key.get_flags() & DB_DBT_USERMEM) {
    // Copies at most ulen bytes but reports the full size, so a size above ulen shows the caller
    // that the key was cut short.
    const uint32_t size = std::min(found.get_size(), key.get_ulen());
    if (size > 0) std::memcpy(key.get_data(), found.get_data(), size);
    key.set_size(found.get_size());
  } else {
    key.set_data(found.get_data());
    key.set_size(found.get_size());
  }
}

}  // namespace

int FileCursor::Reopen(Db* db) {
  if (cursor) cursor->close();
  cursor = nullptr;
  parked = false;
  int result = db->cursor(nullptr, &cursor, 0);
  if (result != 0) cursor = nullptr;
  return result;
}

int FileCursor::Get(Db* db, Dbt& key, Dbt& data, uint32_t flag) {
  int result = 0;
  if (flag == DB_FIRST || flag == DB_SET_RANGE) {
    if ((result = Reopen(db)) != 0) return result;
    result = cursor->get(&key, &data, flag);
  } else if (flag == DB_NEXT && parked) {
    std::vector<uint8_t> last = lastKey;
    if ((result = Reopen(db)) != 0) return result;
    Dbt from(last.empty() ? nullptr : last.data(), static_cast<uint32_t>(last.size()));
    result = cursor->get(&from, &data, DB_SET_RANGE);
    // The seek finds the first key not below the last one. If that key is equal, the record
    // survived and the cursor steps past it. If the record was deleted, for example returned key 5
    // is gone and 7 follows, 7 itself is the answer.
    if (result == 0 && SameKey(from, last)) {
      result = cursor->get(&key, &data, DB_NEXT);
    } else if (result == 0) {
      CopyKey(from, key);
    }
  } else if (flag == DB_NEXT && cursor) {
    result = cursor->get(&key, &data, DB_NEXT);
  } else {
    return DB_NOTFOUND;
  }
  if (result == 0) {
    const auto* bytes = static_cast<const uint8_t*>(key.get_data());
    lastKey.assign(bytes, bytes + key.get_size());
  }
  return result;
}

void FileCursor::Park() {
  if (!cursor) return;
  cursor->close();
  cursor = nullptr;
  // Only a returned key gives a position to resume from; otherwise a later DB_NEXT yields
  // DB_NOTFOUND.
  parked = !lastKey.empty();
}

void FileCursor::Close() {
  if (cursor) cursor->close();
  cursor = nullptr;
  parked = false;
  lastKey.clear();
}
