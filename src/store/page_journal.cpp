#include "store/page_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/debug_output.h"
#include "platform/file_io.h"

namespace {

// Journal layout: a header (magic, file size before the batch of writes),
// then entries (offset, length, the bytes that were there), each appended
// before the engine's write over that range.
constexpr uint32_t JOURNAL_MAGIC = 0x4C4E4A56;  // "VJNL"
struct JournalHeader {
  uint32_t magic;
  uint32_t reserved;
  uint64_t baseSize;
};
struct EntryHeader {
  uint64_t offset;
  uint64_t length;
};

struct Journal {
  std::string path;
  int journalFd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  bool batchOpen = false;
  uint64_t baseSize = 0;
  std::set<uint64_t> savedOffsets;  // ranges already saved in this batch, by offset
};

std::mutex registryLock;
std::map<int, Journal>& Registry() {
  static std::map<int, Journal> journals;
  return journals;
}

// The journal of fd, when fd still is the file it was attached to
// (descriptor numbers are reused after a close). Caller holds registryLock.
Journal* JournalOf(int fd) {
  auto found = Registry().find(fd);
  if (found == Registry().end()) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || info.st_dev != found->second.device || info.st_ino != found->second.inode)
    return nullptr;
  return &found->second;
}

bool OpenBatch(int fd, Journal& journal) {
  if (journal.batchOpen) return true;
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  JournalHeader header{JOURNAL_MAGIC, 0, static_cast<uint64_t>(info.st_size)};
  if (ftruncate(journal.journalFd, 0) != 0 || lseek(journal.journalFd, 0, SEEK_SET) != 0 ||
      !WriteAll(journal.journalFd, &header, sizeof header))
    return false;
  journal.baseSize = header.baseSize;
  journal.batchOpen = true;
  journal.savedOffsets.clear();
  return true;
}

// Saves what [offset, offset + length) holds now, where it lies inside the
// file as it was before the batch. A failure fails the write it guards.
bool SaveRange(int fd, Journal& journal, uint64_t offset, uint64_t length) {
  if (!OpenBatch(fd, journal)) return false;
  if (offset >= journal.baseSize || journal.savedOffsets.count(offset)) return true;
  length = std::min(length, journal.baseSize - offset);
  std::vector<char> entry(sizeof(EntryHeader) + length);
  EntryHeader header{offset, length};
  std::memcpy(entry.data(), &header, sizeof header);
  if (!ReadAllAt(fd, entry.data() + sizeof header, length, static_cast<off_t>(offset))) return false;
  if (!WriteAll(journal.journalFd, entry.data(), entry.size())) return false;
  journal.savedOffsets.insert(offset);
  return true;
}

ssize_t JournaledWrite(int fd, const void* data, size_t length) {
  {
    std::lock_guard<std::mutex> guard(registryLock);
    if (Journal* journal = JournalOf(fd)) {
      off_t position = lseek(fd, 0, SEEK_CUR);
      if (position < 0 || !SaveRange(fd, *journal, static_cast<uint64_t>(position), length)) {
        errno = EIO;
        return -1;
      }
    }
  }
  return write(fd, data, length);
}

ssize_t JournaledPwrite(int fd, const void* data, size_t length, off_t offset) {
  {
    std::lock_guard<std::mutex> guard(registryLock);
    if (Journal* journal = JournalOf(fd)) {
      if (!SaveRange(fd, *journal, static_cast<uint64_t>(offset), length)) {
        errno = EIO;
        return -1;
      }
    }
  }
  return pwrite(fd, data, length, offset);
}

int JournaledFtruncate(int fd, off_t size) {
  {
    std::lock_guard<std::mutex> guard(registryLock);
    if (Journal* journal = JournalOf(fd)) {
      struct stat info;
      if (fstat(fd, &info) != 0) return -1;
      if (size < info.st_size &&
          !SaveRange(fd, *journal, static_cast<uint64_t>(size), static_cast<uint64_t>(info.st_size - size))) {
        errno = EIO;
        return -1;
      }
    }
  }
  return ftruncate(fd, size);
}

int JournaledFsync(int fd) {
  int result = fsync(fd);
  if (result != 0) return result;
  std::lock_guard<std::mutex> guard(registryLock);
  if (Journal* journal = JournalOf(fd); journal && journal->batchOpen) {
    // Every page of the batch is in the file now: nothing left to undo.
    if (ftruncate(journal->journalFd, 0) == 0) {
      journal->batchOpen = false;
      journal->savedOffsets.clear();
    }
  }
  return result;
}

void InstallHooks() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    db_env_set_func_write(JournaledWrite);
    db_env_set_func_pwrite(JournaledPwrite);
    db_env_set_func_ftruncate(JournaledFtruncate);
    db_env_set_func_fsync(JournaledFsync);
  });
}

}  // namespace

bool AttachPageJournal(Db& db, const std::string& journalPath) {
  InstallHooks();
  int fd = -1;
  struct stat info;
  if (db.fd(&fd) != 0 || fstat(fd, &info) != 0) return false;
  int journalFd = open(journalPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (journalFd < 0) return false;
  std::lock_guard<std::mutex> guard(registryLock);
  Journal journal;
  journal.path = journalPath;
  journal.journalFd = journalFd;
  journal.device = info.st_dev;
  journal.inode = info.st_ino;
  Registry()[fd] = std::move(journal);
  return true;
}

void DetachPageJournal(const std::string& journalPath) {
  std::lock_guard<std::mutex> guard(registryLock);
  for (auto it = Registry().begin(); it != Registry().end(); ++it) {
    if (it->second.path != journalPath) continue;
    close(it->second.journalFd);
    unlink(journalPath.c_str());
    Registry().erase(it);
    return;
  }
}

bool RollBackPageJournal(const std::string& filePath, const std::string& journalPath) {
  int journalFd = open(journalPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (journalFd < 0) return true;
  std::vector<char> bytes;
  char chunk[65536];
  for (ssize_t n; (n = read(journalFd, chunk, sizeof chunk)) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + n);
  close(journalFd);

  JournalHeader header;
  if (bytes.size() < sizeof header) return unlink(journalPath.c_str()) == 0 || errno == ENOENT;
  std::memcpy(&header, bytes.data(), sizeof header);
  if (header.magic != JOURNAL_MAGIC) return false;

  // Entries in order; a cut-off last entry guarded a write that never started.
  struct Range {
    uint64_t offset;
    size_t data;
    uint64_t length;
  };
  std::vector<Range> ranges;
  for (size_t pos = sizeof header; pos + sizeof(EntryHeader) <= bytes.size();) {
    EntryHeader entry;
    std::memcpy(&entry, bytes.data() + pos, sizeof entry);
    if (entry.length > bytes.size() - pos - sizeof entry) break;
    ranges.push_back({entry.offset, pos + sizeof entry, entry.length});
    pos += sizeof entry + entry.length;
  }

  int fd = open(filePath.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  for (auto range = ranges.rbegin(); range != ranges.rend() && ok; ++range)
    ok = WriteAllAt(fd, bytes.data() + range->data, range->length, static_cast<off_t>(range->offset));
  ok = ok && ftruncate(fd, static_cast<off_t>(header.baseSize)) == 0 && fsync(fd) == 0;
  close(fd);
  if (ok) unlink(journalPath.c_str());
  const std::string name = filePath.substr(filePath.rfind('/') + 1);
  DebugOutputF("Record store: %s %zu page writes of %s that a sync left unfinished\r\n",
               ok ? "undid" : "could not undo", ranges.size(), name.c_str());
  return ok;
}
