// The store after an unclean end: writes acknowledged before a kill are all
// there at the next Open, and a damaged file is rebuilt from its records.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "platform/debug_output.h"
#include "store_fixture.h"
#include "write_mix.h"

namespace {

const char* const FILE_NAMES[] = {"Emp.db", "DeviceInfo.db", "EnrollData.db"};

// Write number i of the crash test: the kind of record follows from i.
enum class WriteKind { UserName, Template, Photo, Device };
WriteKind KindOf(uint32_t i) { return static_cast<WriteKind>(i % 4); }
uint8_t DeviceOf(uint32_t i) { return static_cast<uint8_t>(i % 250 + 1); }
std::u16string NameOf(uint32_t i) { return u"n" + FromUtf8(std::to_string(i)); }
ByteString PhotoOf(uint32_t i) {
  ByteString photo(600 + (i % 4) * 800);  // large ones go to overflow pages
  for (size_t k = 0; k < photo.size(); ++k) photo[k] = static_cast<uint8_t>(i * 31 + k);
  return photo;
}

bool PerformWrite(CRecordStore& store, uint32_t i) {
  switch (KindOf(i)) {
    case WriteKind::UserName:
      return store.PutUserName(i, NameOf(i)) == STORE_OK;
    case WriteKind::Template:
      return store.AddEnrollUser(DeviceOf(i), i) == STORE_OK &&
             store.AddTemplate(DeviceOf(i), i, 0, 0, PatternTemplate(static_cast<uint8_t>(i))) == STORE_OK;
    case WriteKind::Photo: {
      ByteString photo = PhotoOf(i);
      return store.PutUserName(i, NameOf(i)) == STORE_OK &&
             store.PutUserPhoto(i, photo.data(), photo.size()) == STORE_OK;
    }
    case WriteKind::Device:
      return !store.PutDevice(DeviceOf(i), MakeDevice(DeviceOf(i), NameOf(i)));
  }
  return false;
}

// Device records are overwritten: the last acknowledged one, or a later one
// that was under way at the kill, must be there.
std::string CheckWrite(CRecordStore& store, uint32_t i, const std::map<uint8_t, uint32_t>& lastDeviceWrite) {
  switch (KindOf(i)) {
    case WriteKind::UserName: {
      UserRecord user;
      if (store.GetUser(i, user) != STORE_OK || NameFieldText(user.name) != NameOf(i)) return "user name";
      return {};
    }
    case WriteKind::Template: {
      FingerTemplate read;
      if (store.GetTemplate(DeviceOf(i), i, 0, read) != STORE_OK) return "template record";
      FingerTemplate expected = PatternTemplate(static_cast<uint8_t>(i));
      return std::memcmp(read.bytes, expected.bytes, sizeof read.bytes) == 0 ? "" : "template bytes";
    }
    case WriteKind::Photo: {
      uint8_t* photo = nullptr;
      uint32_t length = 0;
      uint8_t result = store.GetUserPhoto(i, photo, length);
      if (result != STORE_OK) return "photo record, result " + std::to_string(result);
      ByteString read(photo, photo + length);
      delete[] photo;
      return read == PhotoOf(i) ? "" : "photo bytes";
    }
    case WriteKind::Device: {
      if (lastDeviceWrite.at(DeviceOf(i)) != i) return {};
      DeviceRecord record;
      if (store.GetDevice(DeviceOf(i), &record) != STORE_OK) return "device record";
      uint32_t stored = static_cast<uint32_t>(std::stoul(ToUtf8(NameFieldText(record.name)).substr(1)));
      return stored >= i ? "" : "device record is older than acknowledged";
    }
  }
  return "?";
}

// Runs in the child: writes from number `first` on, reporting each
// acknowledged write on the pipe, until it is killed.
[[noreturn]] void WriteUntilKilled(const std::string& dir, uint32_t first, int reportFd) {
  SetDebugSink([](std::string_view) {});
  CRecordStore store;
  if (store.Open(FromUtf8(dir)) != 0) _exit(2);
  for (uint32_t i = first; i < first + 100000; ++i) {
    if (!PerformWrite(store, i)) _exit(3);
    if (write(reportFd, &i, sizeof i) != sizeof i) _exit(4);
  }
  _exit(0);
}

TEST(CrashRecovery, EveryAcknowledgedWriteSurvivesKills) {
  const char* base = FastTempBase();
  std::string dir = MakeTempDirectory(base);
  TraceCollector traces;
  std::mt19937 random(20261212);
  std::vector<uint32_t> acknowledged;
  size_t checked = 0;
  size_t acknowledgedTotal = 0;
  std::map<uint8_t, uint32_t> lastDeviceWrite;
  uint32_t next = 1;
  int kills = 0;

  while (kills < 200) {
    if (kills > 0 && kills % 20 == 0) {
      // A fresh store now and then keeps the files, and the checks, small.
      std::filesystem::remove_all(dir);
      dir = MakeTempDirectory(base);
      acknowledged.clear();
      lastDeviceWrite.clear();
    }
    const auto [child, reportFd] = StartWriter([&](int fd) { WriteUntilKilled(dir, next, fd); });
    // Kill after a random number of acknowledgements: anywhere in Open, in a
    // write or in its sync.
    const int wanted = std::uniform_int_distribution<int>(0, 6)(random);
    auto take = [&](uint32_t i) {
      acknowledged.push_back(i);
      ++acknowledgedTotal;
      if (KindOf(i) == WriteKind::Device) lastDeviceWrite[DeviceOf(i)] = i;
      next = i + 1;
    };
    uint32_t i;
    for (int got = 0; got < wanted && read(reportFd, &i, sizeof i) == sizeof i; ++got) take(i);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, code " << WEXITSTATUS(status);
    while (read(reportFd, &i, sizeof i) == sizeof i) take(i);  // acknowledged just before the kill
    close(reportFd);
    ++next;  // a write under way may have landed: never reuse its number
    ++kills;
    // Now and then the next writer finds the unclean end itself, so kills
    // also land in the middle of a recovery.
    if (kills % 4 == 1) continue;

    CRecordStore store;
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0) << "after kill " << kills;
    checked += acknowledged.size();
    for (uint32_t written : acknowledged) {
      std::string fault = CheckWrite(store, written, lastDeviceWrite);
      ASSERT_EQ(fault, "") << "write " << written << " lost after kill " << kills << "\n"
                           << ::testing::PrintToString(traces.lines);
    }
    store.Close();
    ASSERT_EQ(VerifyRecordFiles(dir), "") << "after kill " << kills;
  }
  const size_t rebuilt = traces.Count("Record store: rebuilt");
  const size_t undone = traces.Count("Record store: undid");
  std::printf(
      "[ crash    ] %d kills, %zu acknowledged writes checked %zu times in all; recoveries: %zu syncs "
      "undone, "
      "%zu files rebuilt\n",
      kills, acknowledgedTotal, checked, undone, rebuilt);
  std::filesystem::remove_all(dir);
}

// Every writing command in mixed order, each write reported on the pipe once
// the store acknowledged it, until the writer is killed.
[[noreturn]] void MixUntilKilled(const std::string& dir, uint32_t first, int reportFd) {
  SetDebugSink([](std::string_view) {});
  CRecordStore store;
  if (store.Open(FromUtf8(dir)) != 0) _exit(2);
  for (uint32_t i = first; i < first + 100000; ++i) {
    if (!write_mix::Perform(store, write_mix::WriteNumber(i))) _exit(3);
    if (write(reportFd, &i, sizeof i) != sizeof i) _exit(4);
  }
  _exit(0);
}

TEST(CrashRecovery, MixedWritesOfEveryCommandSurviveKills) {
  const char* base = FastTempBase();
  const std::string dir = MakeTempDirectory(base);
  TraceCollector traces;
  std::mt19937 random(20261213);
  write_mix::State model;
  uint32_t next = 1;
  size_t acknowledgedTotal = 0;
  size_t lost = 0;
  int kills = 0;
  constexpr int KILLS = 300;
  while (kills < KILLS) {
    const auto [child, reportFd] = StartWriter([&](int fd) { MixUntilKilled(dir, next, fd); });
    const int wanted = std::uniform_int_distribution<int>(0, 8)(random);
    uint32_t i;
    auto take = [&](uint32_t acknowledged) {
      write_mix::Apply(model, write_mix::WriteNumber(acknowledged));
      ++acknowledgedTotal;
      next = acknowledged + 1;
    };
    for (int got = 0; got < wanted && read(reportFd, &i, sizeof i) == sizeof i; ++got) take(i);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, code " << WEXITSTATUS(status);
    while (read(reportFd, &i, sizeof i) == sizeof i) take(i);
    close(reportFd);
    ++kills;
    // The write under way may or may not have landed: either is right. The
    // next writer does it again (every write of the mix is idempotent), so
    // the model never carries a doubt into later checks.
    write_mix::State withUnderWay = model;
    write_mix::Apply(withUnderWay, write_mix::WriteNumber(next));
    if (kills % 5 == 1) continue;  // the next writer recovers, and may be killed doing it

    CRecordStore store;
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0) << "after kill " << kills;
    std::string faults = write_mix::CheckAndAdopt(model, withUnderWay, write_mix::Read(store));
    lost += std::count(faults.begin(), faults.end(), '\n');
    ASSERT_EQ(faults, "") << "after kill " << kills << "\n" << ::testing::PrintToString(traces.lines);
    store.Close();
    ASSERT_EQ(VerifyRecordFiles(dir), "") << "after kill " << kills;
  }
  const size_t rebuilt = traces.Count("Record store: rebuilt");
  const size_t undone = traces.Count("Record store: undid");
  std::printf(
      "[ mixkill  ] %d kills, %zu acknowledged writes of %d kinds, %zu lost; %zu syncs undone, %zu files "
      "rebuilt, %zu records in the store at the end\n",
      kills, acknowledgedTotal, static_cast<int>(write_mix::Kind::Count), lost, undone, rebuilt,
      model.size());
  EXPECT_EQ(rebuilt, 0u) << "the journal alone puts every killed sync right; salvage is for damage";
  std::filesystem::remove_all(dir);
}

// A process that dies on the first page write to "DeviceInfo.db" that follows
// a completed sync of that file, once armed: in the middle of an operation
// that syncs twice. Its hooks replace the store's own in the child only.
ino_t watchedInode = 0;
bool armed = false;
bool fileSynced = false;

bool IsWatched(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && info.st_ino == watchedInode;
}

ssize_t DieOnWriteAfterSync(int fd, const void* data, size_t length) {
  if (fileSynced && IsWatched(fd)) raise(SIGKILL);
  return write(fd, data, length);
}

ssize_t DieOnPwriteAfterSync(int fd, const void* data, size_t length, off_t offset) {
  if (fileSynced && IsWatched(fd)) raise(SIGKILL);
  return pwrite(fd, data, length, offset);
}

int NoteSync(int fd) {
  int result = fsync(fd);
  if (armed && IsWatched(fd)) fileSynced = true;
  return result;
}

TEST(CrashRecovery, DeviceMovedToANewIdSurvivesAKillBetweenItsTwoSyncs) {
  const std::string dir = MakeTempDirectory(FastTempBase());
  {
    CRecordStore store;
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
    ASSERT_FALSE(store.PutDevice(5, MakeDevice(5, u"Front door")));
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SetDebugSink([](std::string_view) {});
    CRecordStore store;
    if (store.Open(FromUtf8(dir)) != 0) _exit(2);
    struct stat info;
    if (stat((dir + "DeviceInfo.db").c_str(), &info) != 0) _exit(3);
    watchedInode = info.st_ino;
    db_env_set_func_write(DieOnWriteAfterSync);
    db_env_set_func_pwrite(DieOnPwriteAfterSync);
    db_env_set_func_fsync(NoteSync);
    armed = true;
    store.UpdateDevice(5, MakeDevice(7, u"Front door"));
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was not killed, code " << WEXITSTATUS(status);

  DebugSink previous = SetDebugSink([](std::string_view) {});
  CRecordStore store;
  ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  SetDebugSink(previous);
  EXPECT_EQ(store.GetDevice(7, nullptr), STORE_OK) << "the device is lost under both ids";
  store.Close();
  std::filesystem::remove_all(dir);
}

class DamagedFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = MakeTempDirectory(FastTempBase()); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Enough records for a tree of several levels, with photos on overflow pages.
  void Fill() {
    DebugSink previous = SetDebugSink([](std::string_view) {});
    CRecordStore store;
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
    for (uint32_t user = 1; user <= 400; ++user) {
      ASSERT_EQ(store.AddEnrollUser(static_cast<uint8_t>(user % 3 + 1), user), STORE_OK);
      ASSERT_EQ(store.AddTemplate(static_cast<uint8_t>(user % 3 + 1), user, 1, 0,
                                  PatternTemplate(static_cast<uint8_t>(user))),
                STORE_OK);
      ASSERT_EQ(store.PutUserName(user, NameOf(user)), STORE_OK);
      if (user % 10 == 0) {
        ByteString photo = PhotoOf(user);
        ASSERT_EQ(store.PutUserPhoto(user, photo.data(), photo.size()), STORE_OK);
      }
    }
    SetDebugSink(previous);
  }

  // Overwrites one whole page of the file with garbage.
  void DamagePage(const char* file, uint32_t page) {
    std::fstream f(dir + file, std::ios::in | std::ios::out | std::ios::binary);
    uint32_t pageSize = 0;
    f.seekg(20);  // page size field of the meta page
    f.read(reinterpret_cast<char*>(&pageSize), 4);
    ASSERT_GE(pageSize, 512u);
    f.seekp(static_cast<std::streamoff>(page) * pageSize);
    std::string garbage(pageSize, '\xA5');
    f.write(garbage.data(), garbage.size());
  }

  void LeaveUncleanEndNote() { std::ofstream(dir + "RecordStore.open").put('x'); }

  void ExpectAllRecords(CRecordStore& store) {
    for (uint32_t user = 1; user <= 400; ++user) {
      SCOPED_TRACE(user);
      FingerTemplate read;
      ASSERT_EQ(store.GetTemplate(static_cast<uint8_t>(user % 3 + 1), user, 1, read), STORE_OK);
      ASSERT_EQ(read.bytes[100], PatternTemplate(static_cast<uint8_t>(user)).bytes[100]);
      UserRecord header;
      ASSERT_EQ(store.GetUser(user, header), STORE_OK);
      ASSERT_EQ(NameFieldText(header.name), NameOf(user));
      ASSERT_EQ(header.photoLength, user % 10 == 0 ? PhotoOf(user).size() : 0u);
    }
  }

  std::string dir;
};

TEST_F(DamagedFileTest, UncleanEndWithADamagedRootPageIsRepairedFromItsRecords) {
  Fill();
  DamagePage("EnrollData.db", 1);  // the tree's root: every leaf below it is intact
  DamagePage("Emp.db", 1);
  ASSERT_FALSE(VerifyFile(dir + "EnrollData.db"));
  LeaveUncleanEndNote();

  CRecordStore store;
  std::vector<std::string> traces;
  {
    TraceCollector collector;
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
    traces = collector.lines;
  }

  ExpectAllRecords(store);
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(
      traces[0].rfind(
          "Record store: rebuilt Emp.db from its salvaged records: 400 kept, 0 dropped, damaged file kept as "
          "Emp.db.damaged-",
          0),
      0u)
      << traces[0];
  EXPECT_EQ(traces[1].rfind(
                "Record store: rebuilt EnrollData.db from its salvaged records: 400 kept, 0 dropped", 0),
            0u)
      << traces[1];

  size_t kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    kept += entry.path().filename().string().find(".damaged-") != std::string::npos;
  EXPECT_EQ(kept, 2u) << "the damaged originals stay beside the rebuilt files";
  store.Close();
  for (const char* name : FILE_NAMES) EXPECT_TRUE(VerifyFile(dir + name)) << name;
}

TEST_F(DamagedFileTest, CleanEndSkipsTheCheckAndSoundFilesAreLeftAlone) {
  Fill();
  LeaveUncleanEndNote();
  CRecordStore store;
  {
    TraceCollector traces;
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
    EXPECT_TRUE(traces.lines.empty()) << "sound files are not rebuilt";
  }
  ExpectAllRecords(store);
}

}  // namespace
