#include "store/store_recovery.h"

#include <db_cxx.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/debug_output.h"
#include "platform/file_io.h"
#include "store/bounded_child.h"
#include "store/record_values.h"

namespace {

constexpr char OPEN_NOTE_NAME[] = "RecordStore.open";
constexpr char CLEAN_CLOSE_NAME[] = "RecordStore.clean";
constexpr int RECORD_FILE_MODE = 0664;
constexpr uint32_t BTREE_MAGIC = 0x053162;
constexpr size_t META_MAGIC_OFFSET = 12;
constexpr size_t META_PAGE_SIZE_OFFSET = 20;
constexpr size_t META_FILE_ID_OFFSET = 52;
constexpr size_t META_FILE_ID_SIZE = 20;

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// A sound file verifies in milliseconds, a large one within a fraction of
// this; a damaged one can make the engine loop, and every start on it pays
// the whole limit (twice, verify and salvage) before it is refused.
std::chrono::milliseconds TimeLimitFor(const std::string& path) {
  struct stat info;
  const long long megabytes = stat(path.c_str(), &info) == 0 ? info.st_size >> 20 : 0;
  return std::chrono::milliseconds(1500 + megabytes * 500);
}

void Quiet(const DB_ENV*, const char*, const char*) {}

// The engine's C interface takes a stdio stream for the salvage output,
// which lets the child hand it on through the pipe as it comes.
int VerifyInChild(const std::string& path, int outFd, uint32_t flags) {
  DB* db = nullptr;
  if (db_create(&db, nullptr, 0) != 0) return 2;
  db->set_errcall(db, Quiet);
  FILE* out = outFd >= 0 ? fdopen(outFd, "w") : nullptr;
  int result = db->verify(db, path.c_str(), nullptr, out, flags);  // releases db
  if (out) fclose(out);
  return result == 0 ? 0 : 1;
}

// The meta page fields a repair needs, read without the engine.
struct MetaPage {
  bool btree = false;
  uint32_t pageSize = 0;
};

MetaPage ReadMeta(const std::string& path) {
  MetaPage meta;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return meta;
  uint32_t magic = 0;
  uint32_t pageSize = 0;
  if (ReadAllAt(fd, &magic, 4, META_MAGIC_OFFSET) && ReadAllAt(fd, &pageSize, 4, META_PAGE_SIZE_OFFSET)) {
    meta.btree = magic == BTREE_MAGIC;
    // The engine's page sizes: powers of two from 512 bytes to 64 KB.
    if (meta.btree && pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0)
      meta.pageSize = pageSize;
  }
  close(fd);
  return meta;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A data line of the dump format: a leading space and hex digits.
bool DecodeHexLine(std::string_view line, std::string& bytes) {
  bytes.clear();
  if (line.empty() || line[0] != ' ' || (line.size() - 1) % 2 != 0) return false;
  for (size_t i = 1; i + 1 < line.size(); i += 2) {
    int high = HexValue(line[i]);
    int low = HexValue(line[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<char>(high << 4 | low));
  }
  return true;
}

// The salvager's items are kept as strings; the layout checks read bytes.
ValueBytes SalvagedBytes(const std::string& item) {
  return {reinterpret_cast<const uint8_t*>(item.data()), item.size()};
}

std::string DamagedName(const std::string& path) {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  struct tm parts;
  gmtime_r(&now, &parts);
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &parts);
  std::string name = path + ".damaged-" + stamp;
  for (int n = 2; Exists(name); ++n) name = path + ".damaged-" + stamp + "-" + std::to_string(n);
  return name;
}

bool WriteRebuilt(const std::string& path, const std::vector<SalvagedRecord>& records, uint32_t pageSize) {
  // What a repair killed before it ended left, its engine's temporary file too.
  unlink(path.c_str());
  const size_t slash = path.rfind('/') + 1;
  unlink((path.substr(0, slash) + "__db." + path.substr(slash)).c_str());
  Db db(nullptr, DB_CXX_NO_EXCEPTIONS);
  if (pageSize) db.set_pagesize(pageSize);
  if (db.open(nullptr, path.c_str(), nullptr, DB_BTREE, DB_CREATE | DB_EXCL, RECORD_FILE_MODE) != 0) {
    db.close(0);
    return false;
  }
  bool ok = true;
  for (const SalvagedRecord& record : records) {
    Dbt key(const_cast<char*>(record.key.data()), static_cast<uint32_t>(record.key.size()));
    Dbt value(const_cast<char*>(record.value.data()), static_cast<uint32_t>(record.value.size()));
    if (db.put(nullptr, &key, &value, 0) != 0) ok = false;
  }
  if (db.sync(0) != 0) ok = false;
  if (db.close(0) != 0) ok = false;
  return ok;
}

// A second name for the original; a copy where the file system has no hard links.
bool KeepBeside(const std::string& path, const std::string& keptName) {
  if (link(path.c_str(), keptName.c_str()) == 0) return true;
  std::error_code error;
  return std::filesystem::copy_file(path, keptName, error);
}

// What identifies a file between a clean close and the next open.
std::string IdentityOf(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  char id[META_FILE_ID_SIZE] = {};
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  bool read = ReadAllAt(fd, id, sizeof id, META_FILE_ID_OFFSET);
  close(fd);
  if (!read) return {};
  std::ostringstream text;
  text << info.st_dev << ' ' << info.st_ino << ' ' << info.st_size << ' ' << info.st_mtim.tv_sec << '.'
       << info.st_mtim.tv_nsec << ' ' << info.st_ctim.tv_sec << '.' << info.st_ctim.tv_nsec << ' ';
  static const char digits[] = "0123456789abcdef";
  for (char c : id) text << digits[static_cast<uint8_t>(c) >> 4] << digits[c & 15];
  return text.str();
}

}  // namespace

void SyncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool UncleanEndNoted(const std::string& directory) { return Exists(directory + OPEN_NOTE_NAME); }

bool NoteStoreOpen(const std::string& directory) {
  int fd = open((directory + OPEN_NOTE_NAME).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  SyncDirectory(directory);
  return ok;
}

void NoteStoreClosed(const std::string& directory, const std::vector<std::string>& fileNames) {
  const std::string record = directory + CLEAN_CLOSE_NAME;
  const std::string temporary = record + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    for (const std::string& name : fileNames) {
      std::string identity = IdentityOf(directory + name);
      if (!identity.empty()) out << name << ' ' << identity << '\n';
    }
  }
  int fd = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  if (rename(temporary.c_str(), record.c_str()) != 0) unlink(temporary.c_str());
  NoteStoreClosedUnclean(directory);
}

void NoteStoreClosedUnclean(const std::string& directory) {
  unlink((directory + OPEN_NOTE_NAME).c_str());
  SyncDirectory(directory);
}

bool SameAsAtCleanClose(const std::string& directory, const std::string& fileName) {
  std::ifstream in(directory + CLEAN_CLOSE_NAME);
  std::string line;
  const std::string identity = IdentityOf(directory + fileName);
  if (identity.empty()) return false;
  while (std::getline(in, line))
    if (line == fileName + ' ' + identity) return true;
  return false;
}

std::vector<SalvagedRecord> SalvageRecords(const std::string& path, const std::string& fileName,
                                           size_t& dropped, bool& finished) {
  const RecordKind kind = RecordKindOf(fileName);
  std::map<std::string, std::string> records;  // a key salvaged twice keeps its later value
  std::optional<std::string> key;
  std::string bytes;
  dropped = 0;
  // The salvager writes the dump format: key and value lines in turn, but
  // where a page held a key without its value (or the other way round) the
  // turn breaks. So each item is taken for what it can be by the file's
  // layout: a value only right after a key it fits.
  ChildOutcome outcome =
      RunBounded([&](int outFd) { return VerifyInChild(path, outFd, DB_SALVAGE); }, TimeLimitFor(path),
                 [&](std::string_view line) {
                   if (!DecodeHexLine(line, bytes)) {
                     if (key) ++dropped;  // a key whose value never came
                     key.reset();
                     return;
                   }
                   if (key && FitsValue(kind, SalvagedBytes(*key), SalvagedBytes(bytes))) {
                     records[*key] = bytes;
                     key.reset();
                     return;
                   }
                   if (key) ++dropped;
                   key.reset();
                   if (FitsKey(kind, SalvagedBytes(bytes)))
                     key = bytes;
                   else
                     ++dropped;
                 });
  if (key) ++dropped;
  finished = outcome.finished;
  std::vector<SalvagedRecord> kept;
  for (auto& [k, v] : records) kept.push_back({k, v});
  return kept;
}

FileCheck CheckRecordFile(const std::string& directory, const std::string& fileName, bool verify) {
  FileCheck check;
  const std::string path = directory + fileName;
  // The engine creates a file under a temporary name and renames it; a
  // creator killed in between leaves the temporary file, and every later
  // open would wait for that creator for ever. The store holds the lock, so
  // nobody else is creating it.
  const std::string leftover = directory + "__db." + fileName;
  if (Exists(leftover) && unlink(leftover.c_str()) == 0)
    DebugOutputF("Record store: removed %s that an interrupted creation left\r\n", leftover.c_str());

  struct stat info;
  if (lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return check;
    check.result = FileCheck::Refused;
    check.reason = std::strerror(errno);
    return check;
  }
  // Anything but a regular file (a FIFO would block the engine's open for ever).
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    check.result = FileCheck::Refused;
    check.reason = "not a regular file";
    return check;
  }
  if (info.st_size == 0) {
    // Nothing was ever stored in it: what a creation cut short leaves.
    if (unlink(path.c_str()) == 0) {
      DebugOutputF("Record store: removed the empty %s that an interrupted creation left\r\n",
                   fileName.c_str());
      return check;
    }
  }
  check.result = FileCheck::Usable;
  // An unreadable file is the engine's open to report, with its reason.
  if (!verify || access(path.c_str(), R_OK) != 0) return check;

  ChildOutcome verified = RunBounded([&](int) { return VerifyInChild(path, -1, 0); }, TimeLimitFor(path));
  if (verified.finished && verified.exitCode == 0) return check;

  const MetaPage meta = ReadMeta(path);
  bool finished = false;
  std::vector<SalvagedRecord> records = SalvageRecords(path, fileName, check.dropped, finished);
  check.kept = records.size();
  if (!finished || records.empty()) {
    // Nothing to rebuild from: an empty file in its place would pass for an
    // empty register.
    check.result = FileCheck::Refused;
    check.reason = !meta.btree ? "not a record file (not a Berkeley DB B-tree)"
                               : "damaged, and no record could be salvaged from it";
    DebugOutputF("Record store: refused %s: %s\r\n", fileName.c_str(), check.reason.c_str());
    return check;
  }

  const std::string rebuilt = path + ".rebuild";
  const std::string damaged = DamagedName(path);
  // A rebuilt file keeps the page size of the file it replaces.
  const uint32_t defaultPageSize = fileName == "EnrollData.db" ? 8192 : 0;
  // Each step leaves a complete file under the real name, so a crash during
  // the repair only means repairing again: the damaged original gains its
  // second name first, then the rebuilt file replaces it in one rename.
  if (!WriteRebuilt(rebuilt, records, meta.pageSize ? meta.pageSize : defaultPageSize) ||
      !KeepBeside(path, damaged) || rename(rebuilt.c_str(), path.c_str()) != 0) {
    unlink(rebuilt.c_str());
    check.result = FileCheck::Refused;
    check.reason = "damaged, and it could not be rebuilt";
    DebugOutputF("Record store: %s is damaged and could not be rebuilt\r\n", fileName.c_str());
    return check;
  }
  SyncDirectory(directory);
  check.result = FileCheck::Repaired;
  check.keptAs = damaged.substr(directory.size());
  DebugOutputF(
      "Record store: rebuilt %s from its salvaged records: %zu kept, %zu dropped, damaged file kept as "
      "%s\r\n",
      fileName.c_str(), check.kept, check.dropped, check.keptAs.c_str());
  return check;
}
