#include "store/record_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/debug_output.h"
#include "platform/text_codec.h"
#include "store/page_journal.h"
#include "store/store_recovery.h"
#include "store/store_texts.h"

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

std::u16string ReasonText(int engineResult) {
  if (engineResult == EINVAL) return u"not a record file (not a Berkeley DB B-tree)";
  if (engineResult > 0) return FromUtf8(std::strerror(engineResult));
  return FromUtf8(DbEnv::strerror(engineResult));
}

std::unique_ptr<Db> OpenFile(const std::string& path, uint32_t pageSize, bool readOnly, int& result) {
  auto db = std::make_unique<Db>(nullptr, DB_CXX_NO_EXCEPTIONS);
  db->set_errcall(EngineMessage);
  if (pageSize) db->set_pagesize(pageSize);
  result =
      db->open(nullptr, path.c_str(), nullptr, DB_BTREE, readOnly ? DB_RDONLY : DB_CREATE, RECORD_FILE_MODE);
  if (result != 0) {
    db->close(0);  // a handle whose open failed can only be closed
    return nullptr;
  }
  return db;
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
  openFailure.clear();
  openNotices.clear();
  writeRefusal.clear();
  unclean = false;

  // A journal left behind means a sync was cut short: undo its half-written
  // pages first, then check what an unclean end, or another program, may
  // have left.
  const bool uncleanEnd = UncleanEndNoted(path);
  for (const char* name : FILE_NAMES) {
    if (!RollBackPageJournal(path + name, JournalPath(path + name))) {
      // Opening it now would empty the journal that still has to be applied.
      openFailure = StoreText(IDS_STORE_FILE_REFUSED,
                              {FromUtf8(path + name), u"a write cut short could not be undone (" +
                                                          FromUtf8(std::strerror(errno)) + u")"});
      return 1;
    }
    const bool verify = uncleanEnd || !SameAsAtCleanClose(path, name);
    FileCheck check = CheckRecordFile(path, name, verify);
    const std::u16string fileName = FromUtf8(name);
    if (check.result == FileCheck::Refused) {
      openFailure = StoreText(IDS_STORE_FILE_REFUSED, {FromUtf8(path + name), FromUtf8(check.reason)});
      return 1;
    }
    if (check.result == FileCheck::Repaired)
      openNotices.push_back(StoreText(IDS_STORE_FILE_REPAIRED,
                                      {FromUtf8(path + name), FromUtf8(std::to_string(check.kept)),
                                       FromUtf8(std::to_string(check.dropped)), FromUtf8(check.keptAs)}));
  }

  // Without its open note and journals a write cut short could not be
  // undone: such a folder is opened for reading only.
  if (!NoteStoreOpen(path)) {
    writeRefusal = StoreText(IDS_STORE_READ_ONLY, {directory, FromUtf8(std::strerror(errno))});
    return OpenFiles(path, true);
  }
  return OpenFiles(path, false);
}

int CRecordStore::OpenFiles(const std::string& path, bool readOnly) {
  std::unique_ptr<Db>* handles[] = {&userDb, &deviceDb, &enrollDb};
  for (size_t i = 0; i < 3; ++i) {
    const std::string file = path + FILE_NAMES[i];
    int result = 0;
    *handles[i] = OpenFile(file, PAGE_SIZES[i], readOnly, result);
    if (*handles[i] && !readOnly && !AttachPageJournal(**handles[i], JournalPath(file))) {
      const int error = errno;
      CloseFiles(false);
      NoteStoreClosedUnclean(path);
      writeRefusal = StoreText(IDS_STORE_READ_ONLY, {directory, FromUtf8(std::strerror(error))});
      return OpenFiles(path, true);
    }
    // A file the engine has just created reached the disk unflushed.
    if (int fd = -1; *handles[i] && !readOnly && (*handles[i])->fd(&fd) == 0) fsync(fd);
    if (!*handles[i]) {
      // Half a store would answer some files and not others: keep none open.
      openFailure = StoreText(IDS_STORE_CANNOT_OPEN, {FromUtf8(file), ReasonText(result)});
      DebugOutputF("Record store: can not open %s: %s\r\n", file.c_str(), ToUtf8(ReasonText(result)).c_str());
      CloseFiles(false);
      if (!readOnly) NoteStoreClosedUnclean(path);
      return 1;
    }
  }
  if (readOnly) {
    openNotices.push_back(writeRefusal);
    DebugOutputF("Record store: %s\r\n", ToUtf8(writeRefusal).c_str());
  } else {
    SyncDirectory(path);  // the journals' names must survive a power cut too
  }
  opened = true;
  return 0;
}

void CRecordStore::CloseFiles(bool keepJournals) {
  const std::string path = ToUtf8(directory);
  std::unique_ptr<Db>* handles[] = {&userDb, &deviceDb, &enrollDb};
  for (size_t i = 0; i < 3; ++i) {
    if (!*handles[i]) continue;
    const std::string journal = JournalPath(path + FILE_NAMES[i]);
    // The engine writes the pages it still holds at close; a failure there
    // is a failed write like any other.
    if ((*handles[i])->close(0) != 0 || PageJournalPending(journal)) unclean = true;
    handles[i]->reset();
    DetachPageJournal(journal, keepJournals || unclean);
  }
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
  CloseFiles(false);
  opened = false;
  if (!writeRefusal.empty()) return;  // a read-only store left no note
  if (unclean)
    DebugOutputF("Record store: closed after a failed write; the files are checked at the next open\r\n");
  else
    NoteStoreClosed(path, {FILE_NAMES[0], FILE_NAMES[1], FILE_NAMES[2]});
}

bool CRecordStore::IsOpen() const {
  std::lock_guard<std::mutex> guard(lock);
  return opened;
}

std::u16string CRecordStore::OpenFailure() const {
  std::lock_guard<std::mutex> guard(lock);
  return openFailure;
}

std::vector<std::u16string> CRecordStore::OpenNotices() const {
  std::lock_guard<std::mutex> guard(lock);
  return openNotices;
}

std::u16string CRecordStore::WriteRefusal() const {
  std::lock_guard<std::mutex> guard(lock);
  return writeRefusal;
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

void CRecordStore::CloseCursor(FileCursor& cursor) { cursor.Close(); }

FileCursor& CRecordStore::CursorOf(Db* db) {
  if (db == userDb.get()) return userCursor;
  if (db == deviceDb.get()) return deviceCursor;
  return enrollCursor;
}

int CRecordStore::Failed(Db* db, int result) {
  const std::string path = ToUtf8(directory);
  std::unique_ptr<Db>* handles[] = {&userDb, &deviceDb, &enrollDb};
  for (size_t i = 0; i < 3; ++i) {
    if (handles[i]->get() != db) continue;
    const std::string file = path + FILE_NAMES[i];
    DebugOutputF("Record store: a write to %s failed (%s); it is undone\r\n", FILE_NAMES[i],
                 ToUtf8(ReasonText(result)).c_str());
    unclean = true;
    CursorOf(db).Close();
    // The pages of the failed write stay unwritten, then the file goes back
    // to its last sync.
    (*handles[i])->close(DB_NOSYNC);
    handles[i]->reset();
    DetachPageJournal(JournalPath(file), true);
    RollBackPageJournal(file, JournalPath(file));
    int reopened = 0;
    *handles[i] = OpenFile(file, PAGE_SIZES[i], false, reopened);
    if (!*handles[i] || !AttachPageJournal(**handles[i], JournalPath(file))) {
      // Without the file the store can do nothing safely.
      DebugOutputF("Record store: %s could not be opened again after a failed write\r\n", FILE_NAMES[i]);
      handles[i]->reset();
      CloseCursor(userCursor);
      CloseCursor(enrollCursor);
      CloseCursor(deviceCursor);
      CloseFiles(true);
      opened = false;
    }
    break;
  }
  return result;
}

int CRecordStore::Fetch(Db* db, const void* keyBytes, uint32_t keySize, Bytes& value) {
  if (!opened) return EINVAL;
  Dbt key(const_cast<void*>(keyBytes), keySize);
  Dbt data;  // the engine answers with memory of its own; copied out at once
  int result = db->get(nullptr, &key, &data, 0);
  if (result == 0) {
    const auto* bytes = static_cast<const uint8_t*>(data.get_data());
    value.assign(bytes, bytes + data.get_size());  // a 0-byte value may come with no pointer
  }
  return result;
}

int CRecordStore::Store(Db* db, const void* keyBytes, uint32_t keySize, const void* valueBytes,
                        size_t valueSize, bool sync) {
  if (!opened) return EINVAL;
  if (!writeRefusal.empty()) {
    DebugOutputF("Record store: write refused: %s\r\n", ToUtf8(writeRefusal).c_str());
    return EACCES;
  }
  if (valueSize > UINT32_MAX) return EINVAL;
  CursorOf(db).Park();
  Dbt key(const_cast<void*>(keyBytes), keySize);
  Dbt data(const_cast<void*>(valueBytes), static_cast<uint32_t>(valueSize));
  int result = db->put(nullptr, &key, &data, 0);
  // Unsynced pages live only in this process: a crash would lose the write.
  if (result == 0 && sync) result = db->sync(0);
  return result == 0 ? 0 : Failed(db, result);
}

int CRecordStore::Erase(Db* db, const void* keyBytes, uint32_t keySize, bool sync) {
  if (!opened) return EINVAL;
  if (!writeRefusal.empty()) {
    DebugOutputF("Record store: delete refused: %s\r\n", ToUtf8(writeRefusal).c_str());
    return EACCES;
  }
  CursorOf(db).Park();
  Dbt key(const_cast<void*>(keyBytes), keySize);
  int result = db->del(nullptr, &key, 0);
  if (result == 0 && sync) result = db->sync(0);
  return result == 0 || result == DB_NOTFOUND ? result : Failed(db, result);
}

bool CRecordStore::StepEntry(Db* db, FileCursor& cursor, uint32_t flag, Dbt& key, Dbt& data) {
  return opened && cursor.Get(db, key, data, flag) == 0;
}

int CRecordStore::SyncFile(Db* db) {
  if (!opened || !writeRefusal.empty()) return EINVAL;
  int result = db->sync(0);
  return result == 0 ? 0 : Failed(db, result);
}

bool CRecordStore::Step(Db* db, FileCursor& cursor, uint32_t flag, void* out, size_t outSize) {
  Dbt key;
  Dbt data;
  if (!StepEntry(db, cursor, flag, key, data)) return false;
  // Only the leading record is wanted, whatever the value's length.
  CopyLeading(EntryBytes(data), out, outSize);
  return true;
}
