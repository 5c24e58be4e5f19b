#include "store/record_store.h"

#include <algorithm>
#include <cstring>

#include "platform/debug_output.h"
#include "platform/text_codec.h"
#include "store/page_journal.h"
#include "store/store_recovery.h"

namespace {

constexpr int RECORD_FILE_MODE = 0664;
constexpr const char* FILE_NAMES[] = {"Emp.db", "DeviceInfo.db", "EnrollData.db"};
// Page size of a file the store creates (an existing file keeps its own).
// An enrolment record with two or three templates (1018 or 1517 bytes) fits
// on an 8 KB page; on the engine's 4 KB default each would take an overflow
// page of its own, and listing a reader's users would read one page per
// record of every reader.
constexpr uint32_t PAGE_SIZES[] = {0, 0, 8192};

std::string JournalPath(const std::string& filePath) { return filePath + ".journal"; }

// Engine complaints reach the developer on the debugger channel; the
// operations still answer with their result codes.
void EngineMessage(const DbEnv*, const char*, const char* message) {
  DebugOutputF("Record store: %s\r\n", message);
}

std::unique_ptr<Db> OpenFile(const std::string& path, uint32_t pageSize) {
  auto db = std::make_unique<Db>(nullptr, DB_CXX_NO_EXCEPTIONS);
  db->set_errcall(EngineMessage);
  if (pageSize) db->set_pagesize(pageSize);
  if (db->open(nullptr, path.c_str(), nullptr, DB_BTREE, DB_CREATE, RECORD_FILE_MODE) != 0) {
    db->close(0);  // a handle whose open failed can only be closed
    return nullptr;
  }
  if (!AttachPageJournal(*db, JournalPath(path)))
    DebugOutputF("Record store: no undo journal for %s\r\n", path.c_str());
  return db;
}

void CloseFile(std::unique_ptr<Db>& db, const std::string& path) {
  if (!db) return;
  db->close(0);
  db.reset();
  DetachPageJournal(JournalPath(path));
}

}  // namespace

CRecordStore::CRecordStore() = default;

CRecordStore::~CRecordStore() {
  CloseUserCursor();
  CloseEnrollCursor();
  CloseDeviceCursor();
  Close();
}

int CRecordStore::Open(const std::u16string& dir) {
  std::lock_guard<std::mutex> guard(lock);
  CloseLocked();
  directory = dir;
  if (!directory.empty() && directory.back() != u'/') directory += u'/';
  const std::string path = ToUtf8(directory);  // Linux file names are UTF-8

  // A journal left behind means a sync was cut short: undo its half-written
  // pages first, then check what an unclean end may have left.
  const bool unclean = UncleanEndNoted(path);
  for (const char* name : FILE_NAMES) {
    RollBackPageJournal(path + name, JournalPath(path + name));
    if (unclean) RepairIfDamaged(path, name);
  }
  NoteStoreOpen(path);

  std::unique_ptr<Db>* handles[] = {&userDb, &deviceDb, &enrollDb};
  for (size_t i = 0; i < 3; ++i) {
    *handles[i] = OpenFile(path + FILE_NAMES[i], PAGE_SIZES[i]);
    if (!*handles[i]) {
      // Half a store would answer some files and not others: keep none open.
      CloseFile(userDb, path + FILE_NAMES[0]);
      CloseFile(deviceDb, path + FILE_NAMES[1]);
      CloseFile(enrollDb, path + FILE_NAMES[2]);
      NoteStoreClosed(path);
      return 1;
    }
  }
  opened = true;
  return 0;
}

void CRecordStore::Close() {
  std::lock_guard<std::mutex> guard(lock);
  CloseLocked();
}

void CRecordStore::CloseLocked() {
  if (!opened) return;
  // A cursor must not outlive its file.
  CloseCursor(userCursor);
  CloseCursor(enrollCursor);
  CloseCursor(deviceCursor);
  const std::string path = ToUtf8(directory);
  CloseFile(userDb, path + FILE_NAMES[0]);
  CloseFile(deviceDb, path + FILE_NAMES[1]);
  CloseFile(enrollDb, path + FILE_NAMES[2]);
  opened = false;
  NoteStoreClosed(path);
}

bool CRecordStore::IsOpen() const {
  std::lock_guard<std::mutex> guard(lock);
  return opened;
}

bool CRecordStore::CloseUserCursor() {
  std::lock_guard<std::mutex> guard(lock);
  CloseCursor(userCursor);
  return true;
}

bool CRecordStore::CloseEnrollCursor() {
  std::lock_guard<std::mutex> guard(lock);
  CloseCursor(enrollCursor);
  return true;
}

bool CRecordStore::CloseDeviceCursor() {
  std::lock_guard<std::mutex> guard(lock);
  CloseCursor(deviceCursor);
  return true;
}

void CRecordStore::CloseCursor(Dbc*& cursor) {
  if (cursor) cursor->close();
  cursor = nullptr;
}

int CRecordStore::Fetch(Db* db, const void* keyBytes, uint32_t keySize, Bytes& value) {
  if (!opened) return EINVAL;
  Dbt key(const_cast<void*>(keyBytes), keySize);
  Dbt data;  // the engine answers with memory of its own; copied out at once
  int result = db->get(nullptr, &key, &data, 0);
  if (result == 0) {
    const auto* bytes = static_cast<const uint8_t*>(data.get_data());
    value.assign(bytes, bytes + data.get_size());
  }
  return result;
}

int CRecordStore::Store(Db* db, const void* keyBytes, uint32_t keySize, const void* valueBytes,
                        size_t valueSize, bool sync) {
  if (!opened) return EINVAL;
  if (valueSize > UINT32_MAX) return EINVAL;
  Dbt key(const_cast<void*>(keyBytes), keySize);
  Dbt data(const_cast<void*>(valueBytes), static_cast<uint32_t>(valueSize));
  int result = db->put(nullptr, &key, &data, 0);
  // Unsynced pages live only in this process: a crash would lose the write.
  if (result == 0 && sync) result = db->sync(0);
  return result;
}

int CRecordStore::Erase(Db* db, const void* keyBytes, uint32_t keySize, bool sync) {
  if (!opened) return EINVAL;
  Dbt key(const_cast<void*>(keyBytes), keySize);
  int result = db->del(nullptr, &key, 0);
  if (result == 0 && sync) result = db->sync(0);
  return result;
}

bool CRecordStore::StepEntry(Db* db, Dbc*& cursor, uint32_t flag, Dbt& key, Dbt& data) {
  if (!opened) return false;
  if (flag == DB_FIRST) {
    CloseCursor(cursor);
    if (db->cursor(nullptr, &cursor, 0) != 0) {
      cursor = nullptr;
      return false;
    }
  }
  return cursor && cursor->get(&key, &data, flag) == 0;
}

bool CRecordStore::Step(Db* db, Dbc*& cursor, uint32_t flag, void* out, size_t outSize) {
  Dbt key;
  Dbt data;
  if (!StepEntry(db, cursor, flag, key, data)) return false;
  // Only the leading record is wanted; a value shorter than it (a file
  // written elsewhere) reads as zeros beyond its end.
  size_t size = std::min<size_t>(data.get_size(), outSize);
  std::memcpy(out, data.get_data(), size);
  std::memset(static_cast<uint8_t*>(out) + size, 0, outSize - size);
  return true;
}
