// The store against what a user's machine may do to it: kills at the worst
// moment, a full disk, a folder it may not write, files that are damaged,
// foreign or not files at all.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/debug_output.h"
#include "store/bounded_child.h"
#include "store/store_file_calls.h"
#include "store/store_recovery.h"
#include "store_fixture.h"

namespace {

// Whole file as a string; a path that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets a fresh directory; TearDown puts the real I/O calls back in StoreFileIo, which
// tests replace with hooks, so no hook outlives its test.
class StoreFaultTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = MakeTempDirectory(); }
  void TearDown() override {
    StoreFileIo() = SystemFileCalls();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // Opens the store, adds devices 1 to count named "door" and closes it at the end of scope.
  // PutDevice returns false when it succeeds, as asserted here; true means the write was refused.
  void AddDevices(int count) {
    CRecordStore store;
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
    for (int id = 1; id <= count; ++id)
      ASSERT_FALSE(store.PutDevice(static_cast<uint8_t>(id), MakeDevice(static_cast<uint8_t>(id), u"door")));
  }

  // Runs body in a child that must die by SIGKILL (from a hook of the test).
  void RunUntilKilled(const std::function<void()>& body) {
    // The child runs body with debug output silenced; if body returns, _exit(0) ends the child
    // normally and the assertion below fails.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SetDebugSink([](std::string_view) {});
      body();
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not killed, code " << WEXITSTATUS(status);
  }

  std::string dir;
};

// --- a kill at the sync of a remove ---------------------------------------

ino_t journalInode = 0;
// fsync hook: after the real fsync, kills the process only when fd is the journal, recognized by
// the inode kept in journalInode, and the journal is now empty, so the kill falls just after the
// journal was cleared and synced.
int KillOnceTheJournalIsEmptied(int fd) {
  int result = fsync(fd);
  struct stat info;
  if (fstat(fd, &info) == 0 && info.st_ino == journalInode && info.st_size == 0) raise(SIGKILL);
  return result;
}

TEST_F(StoreFaultTest, KillRightAfterTheSyncOfARemoveLeavesAFileThatVerifies) {
  AddDevices(40);
  RunUntilKilled([&] {
    CRecordStore store;
    if (store.Open(FromUtf8(dir)) != 0) _exit(2);
    // Device Manage lists the register, and its iteration stops on the
    // selected device; Delete then removes that very record.
    DeviceRecord record;
    // Stops the iteration with its position on device 20, as the listing does before a Delete.
    for (bool more = store.FirstDevice(record); more && record.deviceInfo.deviceId != 20;)
      more = store.NextDevice(record);
    struct stat info;
    // The journal must already exist after Open; its inode is what the hook recognizes.
    if (stat((dir + "DeviceInfo.db.journal").c_str(), &info) != 0) _exit(3);
    journalInode = info.st_ino;
    StoreFileIo().fsync = KillOnceTheJournalIsEmptied;
    store.DeleteDevice(20);
    _exit(4);
  });
  // Checked before any reopen, so no recovery has touched the file the kill left behind.
  EXPECT_TRUE(VerifyFile(dir + "DeviceInfo.db")) << "the synced file must verify as it is";

  TraceCollector traces;
  CRecordStore store;
  ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  // The killed delete had completed: no rebuild was needed, device 20 is gone and the other 39
  // remain.
  EXPECT_EQ(traces.Count("Record store: rebuilt"), 0u);
  EXPECT_EQ(store.GetDevice(20, nullptr), STORE_NO_DEVICE);
  for (int id = 1; id <= 40; ++id) {
    if (id == 20) continue;
    EXPECT_EQ(store.GetDevice(static_cast<uint8_t>(id), nullptr), STORE_OK) << id;
  }
}

TEST_F(StoreFaultTest, RemovingTheRecordUnderTheIterationStillVisitsTheRestOnce) {
  AddDevices(10);
  CRecordStore store;
  ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  DeviceRecord record;
  std::vector<int> seen;
  // Deleting even ids, including the record the iteration stands on, and rewriting device 9 while
  // on device 3 must neither skip nor repeat a record.
  for (bool more = store.FirstDevice(record); more; more = store.NextDevice(record)) {
    seen.push_back(record.deviceInfo.deviceId);
    if (record.deviceInfo.deviceId % 2 == 0) {
      ASSERT_FALSE(store.DeleteDevice(record.deviceInfo.deviceId));
    }
    if (record.deviceInfo.deviceId == 3) {
      ASSERT_FALSE(store.PutDevice(9, MakeDevice(9, u"rewritten")));
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_TRUE(VerifyFile(dir + "DeviceInfo.db")) << "checked while the store still has it open";
}

// --- salvage ----------------------------------------------------------------

// The fixture: a device file synced while an engine cursor sat on a record
// that was deleted, so its page keeps the key and drops the value.
void WriteFileWithAKeyWithoutItsValue(const std::string& path, const std::string& copyPath) {
  // Builds the file through the engine directly: twelve devices keyed by their one-byte id, a
  // cursor set on key 5, then key 5 deleted while that cursor stays open.
  Db db(nullptr, DB_CXX_NO_EXCEPTIONS);
  ASSERT_EQ(db.open(nullptr, path.c_str(), nullptr, DB_BTREE, DB_CREATE, 0664), 0);
  for (uint8_t id = 1; id <= 12; ++id) {
    DeviceRecord record = MakeDevice(id, u"door");
    Dbt key(&id, 1);
    Dbt value(&record, sizeof record);
    ASSERT_EQ(db.put(nullptr, &key, &value, 0), 0);
  }
  Dbc* cursor = nullptr;
  ASSERT_EQ(db.cursor(nullptr, &cursor, 0), 0);
  uint8_t parked = 5;
  Dbt key(&parked, 1);
  Dbt value;
  ASSERT_EQ(cursor->get(&key, &value, DB_SET), 0);
  Dbt gone(&parked, 1);
  ASSERT_EQ(db.del(nullptr, &gone, 0), 0);
  // The sync writes the pages while the cursor still sits on the deleted record, and the copy is
  // taken before the cursor closes, so the copy holds that state.
  ASSERT_EQ(db.sync(0), 0);
  std::filesystem::copy_file(path, copyPath);
  cursor->close();
  db.close(0);
}

TEST_F(StoreFaultTest, SalvageOfAKeyWithoutItsValueKeepsEverySoundRecordAndInventsNone) {
  const std::string fixture = dir + "DeviceInfo.db";
  WriteFileWithAKeyWithoutItsValue(dir + "source.db", fixture);
  ASSERT_FALSE(VerifyFile(fixture)) << "the fixture must show the fault";

  size_t dropped = 0;
  bool finished = false;
  // SalvageRecords returns the records it could read and reports through dropped how many items it
  // left out.
  std::vector<SalvagedRecord> records = SalvageRecords(fixture, "DeviceInfo.db", dropped, finished);
  ASSERT_TRUE(finished);
  // Twelve written minus the deleted key 5 leaves eleven; the key left without its value is the
  // one dropped item.
  ASSERT_EQ(records.size(), 11u);
  EXPECT_EQ(dropped, 1u) << "the key without its value";
  for (const SalvagedRecord& record : records) {
    ASSERT_EQ(record.key.size(), 1u);
    EXPECT_NE(record.key[0], 5);
    DeviceRecord expected = MakeDevice(static_cast<uint8_t>(record.key[0]), u"door");
    // Each salvaged value must be exactly the bytes MakeDevice gives for its key, so nothing is
    // invented or altered.
    EXPECT_EQ(record.value, std::string(reinterpret_cast<const char*>(&expected), sizeof expected));
  }

  // The store repairs it at an unclean start and tells the operator.
  std::ofstream(dir + "RecordStore.open").put('x');
  // RecordStore.open, written just above, makes this Open an unclean start, which is when the
  // damaged file is rebuilt from its salvage.
  TraceCollector traces;
  CRecordStore store;
  ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  ASSERT_EQ(traces.Count("Record store: rebuilt DeviceInfo.db from its salvaged records: 11 kept, 1 dropped"),
            1u)
      << ::testing::PrintToString(traces.lines);
  ASSERT_EQ(store.OpenNotices().size(), 1u);
  EXPECT_NE(store.OpenNotices()[0].find(u"11 records kept, 1 damaged items dropped"), std::u16string::npos)
      << ToUtf8(store.OpenNotices()[0]);
  std::vector<int> listed;
  DeviceRecord record;
  for (bool more = store.FirstDevice(record); more; more = store.NextDevice(record))
    listed.push_back(record.deviceInfo.deviceId);
  // The rebuilt register lists every device except 5, in key order.
  EXPECT_EQ(listed, (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}));
}

// Reads the page size as four host-order bytes at offset 20 of the file's first page; a file
// shorter than 24 bytes gives 0.
uint32_t PageSizeOf(const std::string& path) {
  std::string bytes = ReadBytes(path);
  uint32_t size = 0;
  if (bytes.size() >= 24) std::memcpy(&size, bytes.data() + 20, 4);
  return size;
}

TEST_F(StoreFaultTest, ARebuiltFileKeepsThePageSizeOfTheFileItReplaces) {
  // Two page sizes, so a rebuild that used one fixed size could not pass both.
  for (uint32_t pageSize : {1024u, 16384u}) {
    SCOPED_TRACE(pageSize);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    {
      // The empty file is made through the engine first, so the store opens an existing file with
      // this page size.
      Db db(nullptr, DB_CXX_NO_EXCEPTIONS);
      db.set_pagesize(pageSize);
      ASSERT_EQ(db.open(nullptr, (dir + "Emp.db").c_str(), nullptr, DB_BTREE, DB_CREATE, 0664), 0);
      db.close(0);
    }
    {
      CRecordStore store;
      ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
      for (uint32_t user = 1; user <= 200; ++user) ASSERT_EQ(store.PutUserName(user, u"someone"), STORE_OK);
    }
    // A page of leaves in the middle is overwritten.
    {
      std::fstream file(dir + "Emp.db", std::ios::in | std::ios::out | std::ios::binary);
      // Page 2 starts at 2 * pageSize, e.g. byte 2048 with 1024-byte pages; the whole page is
      // filled with one repeated byte.
      file.seekp(2 * pageSize);
      std::string garbage(pageSize, '\x5a');
      file.write(garbage.data(), garbage.size());
    }
    TraceCollector traces;
    CRecordStore store;
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
    ASSERT_EQ(traces.Count("Record store: rebuilt Emp.db"), 1u) << ::testing::PrintToString(traces.lines);
    store.Close();
    // Checked after Close, so the rebuilt file is complete on disk; the engine's own stat tool
    // must report the same size.
    EXPECT_EQ(PageSizeOf(dir + "Emp.db"), pageSize);
    std::string stat = RunCommand("db5.3_stat -d '" + dir + "Emp.db' 2>&1");
    EXPECT_NE(stat.find(std::to_string(pageSize) + "\tUnderlying database page size"), std::string::npos)
        << stat;
  }
}

// --- a creation cut short -----------------------------------------------

int KillAtRename(const char*, const char*) {
  // SIGKILL cannot be caught, so the return below is never reached.
  raise(SIGKILL);
  return 0;
}

TEST_F(StoreFaultTest, KilledCreationLeavesNothingThatStopsTheNextOpen) {
  RunUntilKilled([&] {
    // Replaces the engine's rename, so the process dies when a newly made file would get its final
    // name.
    db_env_set_func_rename(KillAtRename);  // the engine's last step of creating a file
    CRecordStore store;
    store.Open(FromUtf8(dir));
  });
  // The temporary __db.Emp.db left behind shows the creation got as far as the rename.
  ASSERT_TRUE(std::filesystem::exists(dir + "__db.Emp.db")) << "the kill must land inside the creation";
  // An engine that waited for the dead creator would never return.
  ChildOutcome reopened = RunBounded(
      [&](int) {
        // Runs in a bounded child: exit code 0 only if the store opens and takes a user write
        // within 60 seconds.
        SetDebugSink([](std::string_view) {});
        CRecordStore store;
        return store.Open(FromUtf8(dir)) == 0 && store.PutUserName(1, u"x") == STORE_OK ? 0 : 1;
      },
      std::chrono::seconds(60));
  EXPECT_FALSE(reopened.timedOut);
  EXPECT_TRUE(reopened.finished && reopened.exitCode == 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "__db.Emp.db"));
  // A half-made file that reached its name empty is made anew too.
  std::filesystem::remove(dir + "DeviceInfo.db");
  // An empty file under the register's name must be treated as a new register, while user 1,
  // written just before, survives.
  std::ofstream(dir + "DeviceInfo.db").close();
  CRecordStore store;
  ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  EXPECT_TRUE(store.UserExists(1));
  EXPECT_FALSE(store.PutDevice(1, MakeDevice(1, u"d")));
}

// --- a full disk ------------------------------------------------------------

// The disk fills at a chosen moment: a write that needs new space (one that
// grows a file) fails as a full disk fails it; overwrites in place succeed.
bool diskFull = false;
// Counts each write the hooks turn away, for the assertions and the summary line.
size_t refusedWrites = 0;
// True when the write would end past the file's current size: 4096 bytes at 8192 into an 8192-byte
// file need space, at 4096 they do not. A failed fstat counts as needing none.
bool NeedsSpace(int fd, off_t offset, size_t length) {
  struct stat info;
  return fstat(fd, &info) == 0 && offset + static_cast<off_t>(length) > info.st_size;
}
ssize_t FullDiskPwrite(int fd, const void* data, size_t length, off_t offset) {
  // A refused write fails the way the system call does on a full disk: -1 with errno set to
  // ENOSPC, nothing written.
  if (diskFull && NeedsSpace(fd, offset, length)) {
    ++refusedWrites;
    errno = ENOSPC;
    return -1;
  }
  return pwrite(fd, data, length, offset);
}
ssize_t FullDiskWrite(int fd, const void* data, size_t length) {
  // write has no offset argument, so its position is read from the descriptor with lseek.
  if (diskFull && NeedsSpace(fd, lseek(fd, 0, SEEK_CUR), length)) {
    ++refusedWrites;
    errno = ENOSPC;
    return -1;
  }
  return write(fd, data, length);
}

TEST_F(StoreFaultTest, FullDiskLosesNothingAcknowledgedAndWritesWorkOnceSpaceReturns) {
  // The hooks are in place before Open, but diskFull stays false until the first 50 users are in.
  StoreFileIo().pwrite = FullDiskPwrite;
  StoreFileIo().write = FullDiskWrite;
  diskFull = false;
  refusedWrites = 0;
  TraceCollector traces;
  std::vector<uint32_t> acknowledged;
  std::vector<uint32_t> refused;
  ByteString photo(3000, 0x42);
  {
    CRecordStore store;
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
    for (uint32_t user = 1; user <= 50; ++user) {
      ASSERT_EQ(store.PutUserName(user, u"before"), STORE_OK);
      acknowledged.push_back(user);
    }
    diskFull = true;
    // Names and photos: some fit in place, the photos need pages of their own.
    for (uint32_t user = 51; user <= 90; ++user) {
      bool ok = store.PutUserName(user, u"during") == STORE_OK;
      // Every third user (51, 54, ..., 90: fourteen of them) also gets a 3000-byte photo; a user
      // counts as refused if either write fails.
      if (ok && user % 3 == 0) ok = store.PutUserPhoto(user, photo.data(), photo.size()) == STORE_OK;
      (ok ? acknowledged : refused).push_back(user);
    }
    ASSERT_GT(refusedWrites, 0u);
    ASSERT_FALSE(refused.empty());
    // Space returns with the same store still open; each of the next thirty users must get a name
    // and a photo.
    diskFull = false;
    for (uint32_t user = 91; user <= 120; ++user) {
      ASSERT_EQ(store.PutUserName(user, u"after"), STORE_OK) << "writes work again once space is back";
      ASSERT_EQ(store.PutUserPhoto(user, photo.data(), photo.size()), STORE_OK);
      acknowledged.push_back(user);
    }
  }
  // The store closed at the end of scope, yet the marker remains after a failed write, so the next
  // Open is an unclean start.
  EXPECT_TRUE(std::filesystem::exists(dir + "RecordStore.open")) << "unclean after a failed write";
  EXPECT_GT(traces.Count("Record store: a write to Emp.db failed"), 0u);
  StoreFileIo() = SystemFileCalls();
  for (const char* name : {"Emp.db", "DeviceInfo.db", "EnrollData.db"})
    EXPECT_TRUE(VerifyFile(dir + name)) << name;
  CRecordStore store;
  ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  for (uint32_t user : acknowledged)
    EXPECT_TRUE(store.UserExists(user)) << "acknowledged user " << user << " lost";
  // A refused photo may leave its user's name (written first); never the photo.
  for (uint32_t user : refused) {
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    EXPECT_NE(store.GetUserPhoto(user, bytes, length), STORE_OK) << user;
  }
  std::printf("[ fulldisk ] %zu writes acknowledged, %zu refused, %zu engine writes failed\n",
              acknowledged.size(), refused.size(), refusedWrites);
}

TEST_F(StoreFaultTest, WithNoSpaceAtAllAFailedAddIsNotStored) {
  AddDevices(3);
  // Hooks go in after the three devices are stored; diskFull is set only once the store is open.
  StoreFileIo().pwrite = FullDiskPwrite;
  StoreFileIo().write = FullDiskWrite;
  {
    CRecordStore store;
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
    diskFull = true;
    // Even the journal cannot grow: every write fails, and says so.
    EXPECT_TRUE(store.PutDevice(4, MakeDevice(4, u"four")));
    // PutDevice reports the refusal with true, PutUserName with STORE_ERROR.
    EXPECT_EQ(store.PutUserName(4, u"four"), STORE_ERROR);
    diskFull = false;
  }
  StoreFileIo() = SystemFileCalls();
  CRecordStore store;
  ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  // After a reopen with the real calls, neither refused add is present and the three earlier
  // devices are untouched.
  EXPECT_EQ(store.GetDevice(4, nullptr), STORE_NO_DEVICE) << "reported as failed, so it must not be there";
  EXPECT_FALSE(store.UserExists(4));
  for (uint8_t id = 1; id <= 3; ++id) EXPECT_EQ(store.GetDevice(id, nullptr), STORE_OK);
}

// --- a folder without room for the note or the journals -----------------------

TEST_F(StoreFaultTest, FolderWithoutCrashSafetyOpensReadOnly) {
  AddDevices(3);
  // Each name is blocked in turn: the open-marker file and the Emp.db journal.
  for (const char* blocked : {"RecordStore.open", "Emp.db.journal"}) {
    SCOPED_TRACE(blocked);
    // A directory in the way stands for a name the folder will not take.
    std::filesystem::create_directory(dir + blocked);
    CRecordStore store;
    // Open still succeeds, but writes are refused with a message naming the folder and the
    // system's reason, and one notice reports it.
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
    const std::u16string refusal = store.WriteRefusal();
    EXPECT_NE(refusal.find(FromUtf8(dir)), std::u16string::npos) << ToUtf8(refusal);
    EXPECT_NE(refusal.find(u"Is a directory"), std::u16string::npos) << ToUtf8(refusal);
    ASSERT_EQ(store.OpenNotices().size(), 1u);
    DeviceRecord record;
    // Reads keep working, while PutDevice and DeleteDevice return true and PutUserName returns
    // STORE_ERROR.
    EXPECT_TRUE(store.FirstDevice(record)) << "lists work";
    EXPECT_EQ(store.GetDevice(2, &record), STORE_OK);
    EXPECT_TRUE(store.PutDevice(4, MakeDevice(4, u"four")));
    EXPECT_TRUE(store.DeleteDevice(1));
    EXPECT_EQ(store.PutUserName(1, u"x"), STORE_ERROR);
    store.Close();
    // Removed so the next case, and the final open, see only their own blocker.
    std::filesystem::remove(dir + blocked);
  }
  CRecordStore store;
  ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  // With nothing in the way the store is writable again; device 1 survived the refused delete and
  // device 4 was never added.
  EXPECT_TRUE(store.WriteRefusal().empty());
  EXPECT_EQ(store.GetDevice(1, nullptr), STORE_OK);
  EXPECT_EQ(store.GetDevice(4, nullptr), STORE_NO_DEVICE);
}

// --- the undo journal of another file ------------------------------------------

bool killAtFileSync = false;
// Once armed, kills at the fsync of any file whose inode is not journalInode, before the real
// fsync runs; the journal's own syncs pass.
int KillBeforeTheFileSync(int fd) {
  struct stat info;
  if (killAtFileSync && fstat(fd, &info) == 0 && info.st_ino != journalInode) raise(SIGKILL);
  return fsync(fd);
}

TEST_F(StoreFaultTest, AJournalLeftFromAnotherFileOfTheSameNameIsNotApplied) {
  AddDevices(30);
  // A kill between the page writes of a sync and its fsync leaves a full journal.
  RunUntilKilled([&] {
    CRecordStore store;
    if (store.Open(FromUtf8(dir)) != 0) _exit(2);
    struct stat info;
    stat((dir + "DeviceInfo.db.journal").c_str(), &info);
    journalInode = info.st_ino;
    StoreFileIo().fsync = KillBeforeTheFileSync;
    // The hook and the flag are set inside the forked child, so the parent's copies stay unarmed.
    killAtFileSync = true;
    for (uint8_t id = 1; id <= 30; ++id) store.PutDevice(id, MakeDevice(id, u"renamed"));
  });
  // A non-empty journal shows the kill came between journaling and the data file's sync.
  ASSERT_GT(std::filesystem::file_size(dir + "DeviceInfo.db.journal"), 0u);
  // The operator restores another register in its place.
  const std::string other = MakeTempDirectory();
  {
    // A second register of thirty devices named "other" is built elsewhere, and its device file is
    // copied over this one, next to the old journal.
    CRecordStore store;
    ASSERT_EQ(store.Open(FromUtf8(other)), 0);
    for (uint8_t id = 1; id <= 30; ++id) ASSERT_FALSE(store.PutDevice(id, MakeDevice(id, u"other")));
  }
  std::filesystem::copy_file(other + "DeviceInfo.db", dir + "DeviceInfo.db",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove_all(other);
  const std::string before = ReadBytes(dir + "DeviceInfo.db");

  TraceCollector traces;
  {
    CRecordStore store;
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  }
  EXPECT_EQ(ReadBytes(dir + "DeviceInfo.db"), before) << "the file stays byte-identical";
  // The journal is recognized as belonging to another file, dropped with a trace and removed
  // rather than applied.
  EXPECT_EQ(traces.Count("Record store: discarded the undo journal of DeviceInfo.db"), 1u)
      << ::testing::PrintToString(traces.lines);
  EXPECT_FALSE(std::filesystem::exists(dir + "DeviceInfo.db.journal"));
}

// pwrite hook that fails every call with EIO, so no journal entry can be written back.
ssize_t FailingPwrite(int, const void*, size_t, off_t) {
  errno = EIO;
  return -1;
}

TEST_F(StoreFaultTest, AJournalThatCannotBeAppliedKeepsTheStoreShutUntilItCanBe) {
  AddDevices(30);
  RunUntilKilled([&] {
    CRecordStore store;
    if (store.Open(FromUtf8(dir)) != 0) _exit(2);
    struct stat info;
    stat((dir + "DeviceInfo.db.journal").c_str(), &info);
    journalInode = info.st_ino;
    StoreFileIo().fsync = KillBeforeTheFileSync;
    killAtFileSync = true;
    for (uint8_t id = 1; id <= 30; ++id) store.PutDevice(id, MakeDevice(id, u"renamed"));
  });
  // The cut-short journal's size is kept to show that the failed open below does not shorten it.
  const auto journalSize = std::filesystem::file_size(dir + "DeviceInfo.db.journal");
  ASSERT_GT(journalSize, 0u);
  {
    StoreFileIo().pwrite = FailingPwrite;
    TraceCollector traces;
    CRecordStore store;
    // Open returns 1, and OpenFailure names the file, the system's reason and what the operator
    // can do.
    EXPECT_EQ(store.Open(FromUtf8(dir)), 1);
    EXPECT_EQ(ToUtf8(store.OpenFailure()),
              "The record file " + dir +
                  "DeviceInfo.db can not be used: a write cut short could not be "
                  "undone (Input/output error). Move it away to start with an empty one.");
    StoreFileIo() = SystemFileCalls();
  }
  EXPECT_EQ(std::filesystem::file_size(dir + "DeviceInfo.db.journal"), journalSize)
      << "kept for the next try";
  CRecordStore store;
  // With writes working, the same journal is applied: device 1 is back to its name from before the
  // killed renames.
  ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  DeviceRecord record;
  ASSERT_EQ(store.GetDevice(1, &record), STORE_OK);
  EXPECT_EQ(NameFieldText(record.name), u"door") << "the unfinished write is undone";
}

// --- damaged, foreign and odd files -------------------------------------------

TEST_F(StoreFaultTest, WhatIsNotARegularFileIsRefusedBeforeTheEngineSeesIt) {
  // Each case makes a non-regular file under a record file's name; "device" is a symbolic link to
  // /dev/null, a character device.
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"directory", [](const std::string& path) { std::filesystem::create_directory(path); }},
      {"device", [](const std::string& path) { std::filesystem::create_symlink("/dev/null", path); }},
  };
  for (const Case& c : cases) {
    for (const char* file : {"Emp.db", "EnrollData.db"}) {
      SCOPED_TRACE(std::string(c.name) + " as " + file);
      std::filesystem::remove_all(dir);
      std::filesystem::create_directory(dir);
      c.make(dir + file);
      // Bounded child with a 60-second limit, since an open of a FIFO can block waiting for its
      // other end; exit 1 means Open did not fail, 2 a message missing the path or the reason.
      ChildOutcome opened = RunBounded(
          [&](int) {
            SetDebugSink([](std::string_view) {});
            CRecordStore store;
            if (store.Open(FromUtf8(dir)) != 1) return 1;
            const std::u16string failure = store.OpenFailure();
            return failure.find(FromUtf8(dir + file)) != std::u16string::npos &&
                           failure.find(u"not a regular file") != std::u16string::npos
                       ? 0
                       : 2;
          },
          std::chrono::seconds(60));
      EXPECT_TRUE(opened.finished) << "never a hang";
      EXPECT_EQ(opened.exitCode, 0);
    }
  }
}

TEST_F(StoreFaultTest, FailuresToOpenNameTheFileAndTheReason) {
  // 9000 bytes of 'x' under the device file's name: present and regular, but no B-tree.
  std::ofstream(dir + "DeviceInfo.db") << std::string(9000, 'x');
  CRecordStore store;
  // Open returns 1, and the exact failure text names the file, the reason and what to do.
  ASSERT_EQ(store.Open(FromUtf8(dir)), 1);
  EXPECT_EQ(ToUtf8(store.OpenFailure()),
            "The record file " + dir +
                "DeviceInfo.db can not be used: not a record file (not a Berkeley DB "
                "B-tree). Move it away to start with an empty one.");
}

// Changes a file behind the store's back after a clean close.
void Overwrite(const std::string& path, off_t offset, const std::string& bytes) {
  // Opened for both reading and writing so the file is not truncated; only the given range
  // changes.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(offset);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(StoreFaultTest, AFileChangedAfterACleanCloseIsVerifiedAndRepaired) {
  {
    CRecordStore store;
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
    for (uint32_t user = 1; user <= 300; ++user) ASSERT_EQ(store.PutUserName(user, u"someone"), STORE_OK);
  }
  ASSERT_FALSE(std::filesystem::exists(dir + "RecordStore.open"));
  // The root page of the tree: every record is still on its leaf.
  Overwrite(dir + "Emp.db", 4096, std::string(4096, '\x33'));
  // The page at byte 4096 was overwritten after a clean close; this Open still finds it, repairs
  // the file and reports all 300 records kept.
  TraceCollector traces;
  CRecordStore store;
  ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  ASSERT_EQ(store.OpenNotices().size(), 1u);
  EXPECT_NE(store.OpenNotices()[0].find(
                FromUtf8(dir + "Emp.db was damaged and has been repaired: 300 records kept")),
            std::u16string::npos)
      << ToUtf8(store.OpenNotices()[0]);
  for (uint32_t user = 1; user <= 300; ++user) EXPECT_TRUE(store.UserExists(user)) << user;
}

TEST_F(StoreFaultTest, AnUnchangedFileIsNotVerifiedAgainAndATruncatedOneIsNeverAnEmptyRegister) {
  AddDevices(40);
  {
    TraceCollector traces;
    CRecordStore store;
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
    // Reopening an unchanged file after a clean close brings no notice.
    EXPECT_TRUE(store.OpenNotices().empty());
  }
  std::filesystem::resize_file(dir + "DeviceInfo.db", 4096);  // the meta page alone
  TraceCollector traces;
  CRecordStore store;
  // With only that page left no record survives, so Open fails with 1 and says so instead of
  // opening an empty register.
  ASSERT_EQ(store.Open(FromUtf8(dir)), 1);
  EXPECT_NE(
      store.OpenFailure().find(u"DeviceInfo.db can not be used: damaged, and no record could be salvaged"),
      std::u16string::npos)
      << ToUtf8(store.OpenFailure());
}

// --- odd values written by another program --------------------------------------

TEST_F(StoreFaultTest, ZeroByteValuesAndADeviceWhoseIdByteDiffersFromItsKey) {
  {
    // Written through the engine directly: key 1 with a zero-length value, and key 7 holding a
    // record whose own id says 9.
    Db db(nullptr, DB_CXX_NO_EXCEPTIONS);
    ASSERT_EQ(db.open(nullptr, (dir + "DeviceInfo.db").c_str(), nullptr, DB_BTREE, DB_CREATE, 0664), 0);
    uint8_t empty = 1;
    Dbt key(&empty, 1);
    Dbt nothing;
    ASSERT_EQ(db.put(nullptr, &key, &nothing, 0), 0);
    uint8_t other = 7;
    DeviceRecord record = MakeDevice(9, u"says nine");
    Dbt otherKey(&other, 1);
    Dbt value(&record, sizeof record);
    ASSERT_EQ(db.put(nullptr, &otherKey, &value, 0), 0);
    db.close(0);
  }
  CRecordStore store;
  ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  DeviceRecord record;
  std::vector<int> listed;
  for (bool more = store.FirstDevice(record); more; more = store.NextDevice(record))
    listed.push_back(record.deviceInfo.deviceId);
  // The listing takes each id from the key: 7, not the 9 inside the record, and key 1 despite its
  // empty value.
  EXPECT_EQ(listed, (std::vector<int>{1, 7})) << "listed under their keys";
  EXPECT_EQ(store.GetDevice(1, &record), STORE_ERROR) << "an empty value is no device record";
  EXPECT_EQ(store.GetDevice(7, &record), STORE_OK);
  // GetDevice also reports the key's id, 7, rather than the 9 stored in the record.
  EXPECT_EQ(record.deviceInfo.deviceId, 7);
  EXPECT_FALSE(store.DeleteDevice(7)) << "removed under the id it is listed with";
  EXPECT_FALSE(store.DeleteDevice(1));
  EXPECT_FALSE(store.FirstDevice(record));
}

}  // namespace
