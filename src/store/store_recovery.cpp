#include "store/store_recovery.h"

#include <db_cxx.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/debug_output.h"

namespace {

constexpr char OPEN_NOTE_NAME[] = "RecordStore.open";
constexpr int RECORD_FILE_MODE = 0664;

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FileIsSound(const std::string& path) {
  std::ostringstream messages;  // the verifier's complaints are expected here
  Db verifier(nullptr, DB_CXX_NO_EXCEPTIONS);
  verifier.set_error_stream(&messages);
  // verify() releases the handle whatever it returns.
  return verifier.verify(path.c_str(), nullptr, nullptr, 0) == 0;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool DecodeHexLine(const std::string& line, std::string& bytes) {
  bytes.clear();
  if ((line.size() - 1) % 2 != 0) return false;
  for (size_t i = 1; i + 1 < line.size(); i += 2) {
    int high = HexValue(line[i]);
    int low = HexValue(line[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<char>(high << 4 | low));
  }
  return true;
}

struct Pair {
  std::string key;
  std::string value;
};

// The salvager writes the dump format: key and value lines (a leading space
// and hex digits) in turn, between header lines that a damaged meta page may
// leave out, and "DATA=END" after each database. Where it found half a pair
// it writes a placeholder text in place of the missing half.
std::vector<Pair> SalvageRecords(const std::string& path) {
  std::ostringstream dump;
  std::ostringstream messages;
  Db salvager(nullptr, DB_CXX_NO_EXCEPTIONS);
  salvager.set_error_stream(&messages);
  salvager.verify(path.c_str(), nullptr, &dump, DB_SALVAGE);

  std::vector<Pair> records;
  std::istringstream lines(dump.str());
  std::string line;
  std::string bytes;
  bool haveKey = false;
  Pair pair;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] != ' ' || !DecodeHexLine(line, bytes)) {
      haveKey = false;
      continue;
    }
    if (!haveKey) {
      pair.key = bytes;
    } else {
      pair.value = bytes;
      if (pair.key != "UNKNOWN_KEY" && pair.value != "UNKNOWN_DATA") records.push_back(pair);
    }
    haveKey = !haveKey;
  }
  return records;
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

bool WriteRebuilt(const std::string& path, const std::vector<Pair>& records) {
  unlink(path.c_str());
  Db db(nullptr, DB_CXX_NO_EXCEPTIONS);
  if (db.open(nullptr, path.c_str(), nullptr, DB_BTREE, DB_CREATE | DB_EXCL, RECORD_FILE_MODE) != 0) {
    db.close(0);
    return false;
  }
  bool ok = true;
  for (const Pair& record : records) {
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

void SyncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool UncleanEndNoted(const std::string& directory) { return Exists(directory + OPEN_NOTE_NAME); }

bool NoteStoreOpen(const std::string& directory) {
  int fd = open((directory + OPEN_NOTE_NAME).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  SyncDirectory(directory);
  return ok;
}

void NoteStoreClosed(const std::string& directory) {
  unlink((directory + OPEN_NOTE_NAME).c_str());
  SyncDirectory(directory);
}

bool RepairIfDamaged(const std::string& directory, const std::string& fileName) {
  const std::string path = directory + fileName;
  // A missing file is created empty by Open; anything but a file is Open's failure to report.
  if (!IsRegularFile(path) || FileIsSound(path)) return true;

  std::vector<Pair> records = SalvageRecords(path);
  const std::string rebuilt = path + ".rebuild";
  const std::string damaged = DamagedName(path);
  // Each step leaves a complete file under the real name, so a crash during
  // the repair only means repairing again: the damaged original gains its
  // second name first, then the rebuilt file replaces it in one rename.
  if (!WriteRebuilt(rebuilt, records) || !KeepBeside(path, damaged) ||
      rename(rebuilt.c_str(), path.c_str()) != 0) {
    unlink(rebuilt.c_str());
    DebugOutputF("Record store: %s is damaged and could not be rebuilt\r\n", fileName.c_str());
    return false;
  }
  SyncDirectory(directory);
  DebugOutputF("Record store: rebuilt %s from %zu salvaged records, damaged file kept as %s\r\n",
               fileName.c_str(), records.size(), damaged.substr(directory.size()).c_str());
  return true;
}
