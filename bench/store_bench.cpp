// Record store figures: puts and gets per second for each record kind on a
// fresh store (every write synced to disk), and the time to list one
// reader's users in a store of 255 readers x 3000 users with two templates
// each: by the full walk (iterate every enrolment header, keep one device's,
// look up each name) and by the key-range walk Employee Manage uses, warm
// and cold, with the two device-wide operations.
//
// The large store is built once under /tmp and reused by later runs.
#include <db_cxx.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/text_codec.h"
#include "store/record_store.h"
#include "store/store_file_calls.h"
#include "ui/enrol/enrolled_users.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int READERS = 255;
constexpr uint32_t USERS_PER_READER = 3000;
constexpr uint8_t LISTED_READER = 128;
const char* const LARGE_STORE = "/tmp/veyra-store-bench-255x3000/";

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

uint32_t UserIdOf(int reader, uint32_t n) { return static_cast<uint32_t>(reader) * 10000u + n; }

FingerTemplate TemplateOf(uint32_t seed) {
  FingerTemplate t;
  for (size_t i = 0; i < sizeof t.bytes; ++i) t.bytes[i] = static_cast<uint8_t>(seed * 7 + i);
  return t;
}

void Rate(const char* what, int count, const std::function<bool(int)>& operation) {
  int failures = 0;
  Clock::time_point start = Clock::now();
  for (int i = 0; i < count; ++i) failures += operation(i) ? 0 : 1;
  double seconds = Seconds(start);
  std::printf("  %-34s %9.0f /s%s\n", what, count / seconds, failures ? "  (FAILURES)" : "");
}

void Throughput(const std::string& dir) {
  CRecordStore store;
  if (store.Open(FromUtf8(dir)) != 0) {
    std::printf("cannot open %s\n", dir.c_str());
    return;
  }
  constexpr int WRITES = 300;
  constexpr int READS = 20000;
  std::vector<uint8_t> photo(20000, 0x5A);
  std::printf("fresh store in %s, every write synced:\n", dir.c_str());
  Rate("PutDevice", WRITES, [&](int i) {
    DeviceRecord record{};
    record.deviceInfo.deviceId = static_cast<uint8_t>(i % 255 + 1);
    return !store.PutDevice(record.deviceInfo.deviceId, record);
  });
  Rate("GetDevice", READS, [&](int i) {
    DeviceRecord record;
    return store.GetDevice(static_cast<uint8_t>(i % 255 + 1), &record) == STORE_OK;
  });
  Rate("PutUserName", WRITES, [&](int i) { return store.PutUserName(i + 1, u"Benchmark User") == STORE_OK; });
  Rate("PutUserPhoto (20000 bytes)", WRITES,
       [&](int i) { return store.PutUserPhoto(i + 1, photo.data(), photo.size()) == STORE_OK; });
  Rate("GetUser", READS, [&](int i) {
    UserRecord header;
    return store.GetUser(i % WRITES + 1, header) == STORE_OK;
  });
  Rate("GetUserPhoto (20000 bytes)", READS, [&](int i) {
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    bool ok = store.GetUserPhoto(i % WRITES + 1, bytes, length) == STORE_OK;
    delete[] bytes;
    return ok;
  });
  Rate("AddEnrollUser + 2 x AddTemplate", WRITES, [&](int i) {
    FingerTemplate t = TemplateOf(i);
    return store.AddEnrollUser(1, i + 1) == STORE_OK && store.AddTemplate(1, i + 1, 0, 0, t) == STORE_OK &&
           store.AddTemplate(1, i + 1, 1, 0, t) == STORE_OK;
  });
  Rate("GetEnrollHeader", READS, [&](int i) {
    EnrollHeader header;
    return store.GetEnrollHeader(1, i % WRITES + 1, header) == STORE_OK;
  });
  Rate("GetTemplate", READS, [&](int i) {
    FingerTemplate t;
    return store.GetTemplate(1, i % WRITES + 1, 1, t) == STORE_OK;
  });
}

// Fills the large store straight through the engine, in key order and
// without a sync per record: the bytes are those the store writes, the
// time is a fraction.
bool FillLargeStore(const std::string& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Clock::time_point start = Clock::now();
  {
    CRecordStore creator;  // the files as the store creates them (page sizes)
    if (creator.Open(FromUtf8(dir)) != 0) return false;
  }
  auto open = [&](Db& db, const char* name) {
    db.set_cachesize(0, 64 << 20, 1);
    return db.open(nullptr, (dir + name).c_str(), nullptr, DB_BTREE, DB_CREATE, 0664) == 0;
  };
  Db users(nullptr, DB_CXX_NO_EXCEPTIONS);
  Db enrolments(nullptr, DB_CXX_NO_EXCEPTIONS);
  if (!open(users, "Emp.db") || !open(enrolments, "EnrollData.db")) return false;

  std::vector<uint32_t> ids(USERS_PER_READER);
  // Key order is little-endian byte order.
  auto keyLess = [](uint32_t a, uint32_t b) { return std::memcmp(&a, &b, 4) < 0; };
  std::vector<uint8_t> value(sizeof(EnrollHeader) + 2 * sizeof(TemplateEntry));
  for (int reader = 1; reader <= READERS; ++reader) {
    for (uint32_t n = 0; n < USERS_PER_READER; ++n) ids[n] = UserIdOf(reader, n + 1);
    std::sort(ids.begin(), ids.end(), keyLess);
    for (uint32_t userId : ids) {
      EnrollKey key{};
      key.deviceId = static_cast<uint8_t>(reader);
      key.userId = userId;
      EnrollHeader header{};
      header.deviceId = key.deviceId;
      header.userId = userId;
      header.cardId = userId;
      header.fingerFlags[0] = header.fingerFlags[1] = 1;
      TemplateEntry entries[2];
      entries[0].finger = 0;
      entries[0].fingerTemplate = TemplateOf(userId);
      entries[1].finger = 1;
      entries[1].fingerTemplate = TemplateOf(userId + 1);
      std::memcpy(value.data(), &header, sizeof header);
      std::memcpy(value.data() + sizeof header, entries, sizeof entries);
      Dbt k(&key, sizeof key);
      Dbt v(value.data(), static_cast<uint32_t>(value.size()));
      if (enrolments.put(nullptr, &k, &v, 0) != 0) return false;
    }
  }
  // Users in key order over all readers.
  std::vector<uint32_t> all;
  for (int reader = 1; reader <= READERS; ++reader)
    for (uint32_t n = 1; n <= USERS_PER_READER; ++n) all.push_back(UserIdOf(reader, n));
  std::sort(all.begin(), all.end(), keyLess);
  for (uint32_t userId : all) {
    UserRecord record{};
    record.userId = userId;
    SetNameField(record.name, u"User " + FromUtf8(std::to_string(userId)));
    Dbt k(&userId, sizeof userId);
    Dbt v(&record, sizeof record);
    if (users.put(nullptr, &k, &v, 0) != 0) return false;
  }
  bool ok = users.close(0) == 0 && enrolments.close(0) == 0;
  std::printf("filled %s in %.1f s\n", dir.c_str(), Seconds(start));
  return ok;
}

// Drops the page cache: the whole machine's where allowed (root, a writable
// /proc/sys/vm/drop_caches), else the store files' own pages. Says which.
const char* DropCaches(const std::string& dir) {
  sync();
  if (std::FILE* drop = std::fopen("/proc/sys/vm/drop_caches", "w")) {
    const bool done = std::fputs("3\n", drop) >= 0;
    if (std::fclose(drop) == 0 && done) return "page cache dropped (drop_caches)";
  }
  for (const char* name : {"Emp.db", "EnrollData.db", "DeviceInfo.db"}) {
    int fd = open((dir + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  }
  return "drop_caches not allowed here: the store files' pages evicted with posix_fadvise instead";
}

void PrintAgainst(const char* what, double seconds, double limit) {
  std::printf("  %-58s %8.1f ms  (limit %4.0f ms, %.2f x the limit)\n", what, seconds * 1e3, limit * 1e3,
              seconds / limit);
}

// The list as Employee Manage builds it: one reader's key range, headers
// only, then a name lookup (72-byte header) per user.
void ListOneReaderByRange(const std::string& dir) {
  constexpr double WARM_LIMIT = 0.020;
  constexpr double COLD_LIMIT = 0.100;
  // Cold rounds each open the store anew after the cache was dropped.
  for (int round = 1; round <= 3; ++round) {
    const char* how = DropCaches(dir);
    CRecordStore store;
    if (store.Open(FromUtf8(dir)) != 0) {
      std::printf("cannot open %s\n", dir.c_str());
      return;
    }
    Clock::time_point start = Clock::now();
    std::vector<EnrolledUser> users = ReadEnrolledUsers(store, LISTED_READER);
    char what[80];
    std::snprintf(what, sizeof what, "list reader 128 with names, cold, round %d", round);
    PrintAgainst(what, Seconds(start), COLD_LIMIT);
    if (round == 1) std::printf("    (%s; %zu users)\n", how, users.size());
  }
  {
    CRecordStore store;
    if (store.Open(FromUtf8(dir)) != 0) {
      std::printf("cannot open %s\n", dir.c_str());
      return;
    }
    std::vector<EnrolledUser> users = ReadEnrolledUsers(store, LISTED_READER);
    for (int round = 1; round <= 3; ++round) {
      const Clock::time_point start = Clock::now();
      users = ReadEnrolledUsers(store, LISTED_READER);
      const double seconds = Seconds(start);
      size_t named = 0;
      for (const EnrolledUser& user : users) named += !user.name.empty();
      char what[80];
      std::snprintf(what, sizeof what, "list reader 128 with names, warm, round %d (%zu names)", round, named);
      PrintAgainst(what, seconds, WARM_LIMIT);
    }
  }
}

// Copies the large store's files and flushes the copies, so the operation
// timed next does not pay for writing back a gigabyte it did not change.
bool CopyStoreSynced(const std::string& from, const std::string& to) {
  for (const char* name : {"Emp.db", "EnrollData.db", "DeviceInfo.db"}) {
    std::error_code error;
    if (!std::filesystem::copy_file(from + name, to + name, error)) return false;
    int fd = open((to + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = fsync(fd) == 0;
    close(fd);
    if (!flushed) return false;
  }
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// ChangeEnrollDevice and DeleteDeviceEnrolls for one reader, each round on a
// fresh copy of the large store (they change it); the round's figures and
// the median, as one slow flush of a shared disk can swing a single round.
void DeviceOperations(const std::string& large) {
  constexpr double LIMIT = 1.0;
  constexpr int ROUNDS = 3;
  std::vector<double> deletes, changes;
  for (int round = 1; round <= ROUNDS; ++round) {
    char pattern[] = "/tmp/veyra-store-bench-devops-XXXXXX";
    const std::string dir = std::string(mkdtemp(pattern)) + "/";
    CRecordStore store;
    if (!CopyStoreSynced(large, dir) || store.Open(FromUtf8(dir)) != 0) {
      std::printf("cannot copy or open %s\n", dir.c_str());
      std::filesystem::remove_all(dir);
      return;
    }
    std::vector<EnrollHeader> headers;
    Clock::time_point start = Clock::now();
    store.DeleteDeviceEnrolls(200);
    deletes.push_back(Seconds(start));
    const bool deleted = store.GetDeviceEnrolls(200, headers) == STORE_OK && headers.empty();
    start = Clock::now();
    store.ChangeEnrollDevice(LISTED_READER, 200);
    changes.push_back(Seconds(start));
    const bool moved = store.GetDeviceEnrolls(200, headers) == STORE_OK && headers.size() == USERS_PER_READER &&
                       store.GetDeviceEnrolls(LISTED_READER, headers) == STORE_OK && headers.empty();
    if (!deleted || !moved) std::printf("  (THE OPERATIONS DID NOT DO THEIR WORK)\n");
    char what[80];
    std::snprintf(what, sizeof what, "DeleteDeviceEnrolls(200), round %d", round);
    PrintAgainst(what, deletes.back(), LIMIT);
    std::snprintf(what, sizeof what, "ChangeEnrollDevice(128 -> 200), round %d", round);
    PrintAgainst(what, changes.back(), LIMIT);
    store.Close();
    std::filesystem::remove_all(dir);
  }
  PrintAgainst("DeleteDeviceEnrolls(200), median (3000 records, one sync)", Median(deletes), LIMIT);
  PrintAgainst("ChangeEnrollDevice(128 -> 200), median (3000 records)", Median(changes), LIMIT);
}

void ListOneReader(const std::string& dir) {
  CRecordStore store;
  if (store.Open(FromUtf8(dir)) != 0) {
    std::printf("cannot open %s\n", dir.c_str());
    return;
  }
  for (int round = 1; round <= 3; ++round) {
    Clock::time_point start = Clock::now();
    size_t headers = 0;
    size_t named = 0;
    std::vector<uint32_t> userIds;
    EnrollHeader header;
    for (bool more = store.FirstEnroll(header); more; more = store.NextEnroll(header)) {
      ++headers;
      if (header.deviceId == LISTED_READER) userIds.push_back(header.userId);
    }
    for (uint32_t userId : userIds) {
      UserRecord user;
      named += store.GetUser(userId, user) == STORE_OK && !NameFieldText(user.name).empty();
    }
    std::printf("  list reader %d, round %d: %.3f s (%zu headers read, %zu users, %zu names)\n",
                LISTED_READER, round, Seconds(start), headers, userIds.size(), named);
  }
}

// The undo journal is flushed before the first overwrite of each page after
// a sync, and emptied and flushed again once the sync is done, so a power
// cut can be rolled back. Its price: the same writes with the journal's own
// flushes skipped (what a killed process alone would need).
bool IsJournal(int fd) {
  char link[64];
  char target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return std::string(target).ends_with(".journal");
}

int FsyncButNotJournals(int fd) { return IsJournal(fd) ? 0 : fsync(fd); }

void JournalFlushCost(const char* base) {
  constexpr int WRITES = 200;
  double rates[2] = {};
  for (int flushed = 1; flushed >= 0; --flushed) {
    std::string pattern = std::string(base) + "/veyra-store-bench-XXXXXX";
    const std::string dir = std::string(mkdtemp(pattern.data())) + "/";
    {
      CRecordStore store;
      if (store.Open(FromUtf8(dir)) != 0) return;
      for (uint32_t i = 1; i <= 500; ++i) store.PutUserName(i, u"Benchmark User");  // a tree to overwrite
      StoreFileIo().fsync = flushed ? SystemFileCalls().fsync : FsyncButNotJournals;
      Clock::time_point start = Clock::now();
      for (int i = 0; i < WRITES; ++i) store.PutUserName(i % 500 + 1, u"Renamed User");
      rates[flushed] = WRITES / Seconds(start);
      StoreFileIo() = SystemFileCalls();
    }
    std::filesystem::remove_all(dir);
  }
  std::printf("  PutUserName over an existing record in %s: %.0f /s with the journal flushed, %.0f /s without "
              "(%.2f x the time)\n",
              base, rates[1], rates[0], rates[0] / rates[1]);
}

// Open of the large store: files as the last clean close left them are used
// at once; a file changed since (here: its times touched) is verified first,
// in a child process.
void OpenTimes(const std::string& dir) {
  for (const char* state : {"changed since the last close", "unchanged", "changed since the last close"}) {
    if (std::string(state) != "unchanged") {
      for (const char* name : {"Emp.db", "EnrollData.db", "DeviceInfo.db"})
        std::filesystem::last_write_time(dir + name, std::filesystem::file_time_type::clock::now());
    }
    Clock::time_point start = Clock::now();
    CRecordStore store;
    int result = store.Open(FromUtf8(dir));
    const double seconds = Seconds(start);
    std::printf("  Open, files %s: %.3f s%s\n", state, seconds, result ? " (FAILED)" : "");
  }
}

}  // namespace

int main() {
  SetDebugSink([](std::string_view) {});  // the enrolment trace lines would swamp the figures
  char pattern[] = "/tmp/veyra-store-bench-XXXXXX";
  const std::string fresh = std::string(mkdtemp(pattern)) + "/";
  Throughput(fresh);
  std::filesystem::remove_all(fresh);
  std::printf("cost of the flushed undo journal:\n");
  JournalFlushCost("/tmp");
  if (std::filesystem::exists("/dev/shm")) JournalFlushCost("/dev/shm");

  const std::string large = LARGE_STORE;
  if (!std::filesystem::exists(large + "complete")) {
    std::printf("building the large store (once)...\n");
    if (!FillLargeStore(large)) {
      std::printf("filling %s failed\n", large.c_str());
      return 1;
    }
    std::FILE* done = std::fopen((large + "complete").c_str(), "w");
    if (done) std::fclose(done);
  }
  std::printf("one reader of the large store, by key range:\n");
  ListOneReaderByRange(large);
  DeviceOperations(large);
  std::printf("store of %d readers x %u users, two templates each (%s, %.0f MB of enrolment data):\n",
              READERS, USERS_PER_READER, large.c_str(),
              static_cast<double>(std::filesystem::file_size(large + "EnrollData.db")) / 1e6);
  ListOneReader(large);
  OpenTimes(large);
  return 0;
}
