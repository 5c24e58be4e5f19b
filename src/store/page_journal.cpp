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
#include <utility>
#include <vector>

#include "platform/debug_output.h"
#include "platform/file_io.h"
#include "store/store_file_calls.h"

namespace {

// Journal layout: a header naming the file (the engine's file id from its
// meta page, the size before the batch of writes), then entries (offset,
// length, the bytes that were there), each appended and flushed before the
// engine's write over that range.
constexpr uint32_t JOURNAL_MAGIC = 0x324C4A56;  // "VJL2"
constexpr size_t FILE_ID_OFFSET = 52;           // uid field of the engine's meta page
constexpr size_t FILE_ID_SIZE = 20;
struct JournalHeader {
  uint32_t magic;
  uint32_t reserved;
  uint64_t baseSize;
  uint8_t fileId[FILE_ID_SIZE];
  uint32_t reserved2;
};
constexpr uint32_t ENTRY_TRUNCATED = 1;  // the range was cut off the file, not overwritten
struct EntryHeader {
  uint64_t offset;
  uint32_t length;
  uint32_t flags;
};

struct Journal {
  std::string path;
  int journalFd = -1;
  bool batchOpen = false;
  // A write the engine could not make (a full disk fails only the writes
  // that need new space); the engine may still sync the file afterwards.
  bool writeFailed = false;
  uint64_t baseSize = 0;
  std::set<uint64_t> savedOffsets;  // ranges already saved in this batch, by offset
};

using FileKey = std::pair<dev_t, ino_t>;

std::mutex registryLock;
std::map<FileKey, Journal>& Registry() {
  static std::map<FileKey, Journal> journals;
  return journals;
}

// The journal of the file behind fd, whichever descriptor the engine uses
// for it. Caller holds registryLock.
Journal* JournalOf(int fd) {
  if (Registry().empty()) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0) return nullptr;
  auto found = Registry().find({info.st_dev, info.st_ino});
  return found == Registry().end() ? nullptr : &found->second;
}

void ReadFileId(int fd, uint8_t (&id)[FILE_ID_SIZE]) {
  if (!ReadAllAt(fd, id, FILE_ID_SIZE, FILE_ID_OFFSET)) std::memset(id, 0, FILE_ID_SIZE);
}

bool OpenBatch(int fd, Journal& journal) {
  if (journal.batchOpen) return true;
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  JournalHeader header{};
  header.magic = JOURNAL_MAGIC;
  header.baseSize = static_cast<uint64_t>(info.st_size);
  ReadFileId(fd, header.fileId);
  if (StoreFileIo().ftruncate(journal.journalFd, 0) != 0 || lseek(journal.journalFd, 0, SEEK_SET) != 0 ||
      !StoreWriteAll(journal.journalFd, &header, sizeof header))
    return false;
  journal.baseSize = header.baseSize;
  journal.batchOpen = true;
  journal.savedOffsets.clear();
  return true;
}

// Saves what [offset, offset + length) holds now, where it lies inside the
// file as it was before the batch, and flushes it: the overwrite that
// follows may reach the disk before anything else. A failure fails the
// write it guards.
bool SaveRange(int fd, Journal& journal, uint64_t offset, uint64_t length, uint32_t flags = 0) {
  if (!OpenBatch(fd, journal)) return false;
  if (offset >= journal.baseSize || (journal.savedOffsets.count(offset) && !flags)) return true;
  length = std::min(length, journal.baseSize - offset);
  if (length > UINT32_MAX) return false;
  std::vector<char> entry(sizeof(EntryHeader) + length);
  EntryHeader header{offset, static_cast<uint32_t>(length), flags};
  std::memcpy(entry.data(), &header, sizeof header);
  if (!ReadAllAt(fd, entry.data() + sizeof header, length, static_cast<off_t>(offset))) return false;
  if (!StoreWriteAll(journal.journalFd, entry.data(), entry.size())) return false;
  if (StoreFileIo().fsync(journal.journalFd) != 0) return false;
  journal.savedOffsets.insert(offset);
  return true;
}

// Runs the guard for fd's file, when it is journaled; errno EIO when the
// old content could not be saved.
template <typename Guard>
bool Guarded(int fd, Guard guard) {
  std::lock_guard<std::mutex> hold(registryLock);
  Journal* journal = JournalOf(fd);
  if (!journal) return true;
  errno = 0;  // a failed call below says why; a short read does not
  if (guard(*journal)) return true;
  if (errno == 0) errno = EIO;
  return false;
}

// A short write is retried by the engine; only an error marks the batch.
ssize_t NoteFailure(int fd, ssize_t written) {
  if (written >= 0) return written;
  const int error = errno;
  {
    std::lock_guard<std::mutex> hold(registryLock);
    if (Journal* journal = JournalOf(fd)) journal->writeFailed = true;
  }
  errno = error;
  return written;
}

ssize_t JournaledWrite(int fd, const void* data, size_t length) {
  bool saved = Guarded(fd, [&](Journal& journal) {
    off_t position = lseek(fd, 0, SEEK_CUR);
    return position >= 0 && SaveRange(fd, journal, static_cast<uint64_t>(position), length);
  });
  return NoteFailure(fd, saved ? StoreFileIo().write(fd, data, length) : -1);
}

ssize_t JournaledPwrite(int fd, const void* data, size_t length, off_t offset) {
  bool saved = Guarded(
      fd, [&](Journal& journal) { return SaveRange(fd, journal, static_cast<uint64_t>(offset), length); });
  return NoteFailure(fd, saved ? StoreFileIo().pwrite(fd, data, length, offset) : -1);
}

int JournaledFtruncate(int fd, off_t size) {
  bool saved = Guarded(fd, [&](Journal& journal) {
    struct stat info;
    if (fstat(fd, &info) != 0) return false;
    return size >= info.st_size || SaveRange(fd, journal, static_cast<uint64_t>(size),
                                             static_cast<uint64_t>(info.st_size - size), ENTRY_TRUNCATED);
  });
  return saved ? StoreFileIo().ftruncate(fd, size) : -1;
}

int JournaledFsync(int fd) {
  int result = StoreFileIo().fsync(fd);
  if (result != 0) return result;
  std::lock_guard<std::mutex> guard(registryLock);
  Journal* journal = JournalOf(fd);
  // The pages written around a failed one are on disk, the failed one is
  // not: the batch must be undone, never taken as complete.
  if (journal && journal->writeFailed) {
    errno = EIO;
    return -1;
  }
  if (journal && journal->batchOpen) {
    // Every page of the batch is on disk now: nothing left to undo. The
    // emptied journal must be on disk too before the write is acknowledged,
    // or a power cut would bring the old pages back over it.
    if (StoreFileIo().ftruncate(journal->journalFd, 0) != 0 || StoreFileIo().fsync(journal->journalFd) != 0)
      return -1;
    journal->batchOpen = false;
    journal->savedOffsets.clear();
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

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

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
  Registry()[{info.st_dev, info.st_ino}] = std::move(journal);
  return true;
}

void DetachPageJournal(const std::string& journalPath, bool keep) {
  std::lock_guard<std::mutex> guard(registryLock);
  for (auto it = Registry().begin(); it != Registry().end(); ++it) {
    if (it->second.path != journalPath) continue;
    close(it->second.journalFd);
    if (!keep) unlink(journalPath.c_str());
    Registry().erase(it);
    return;
  }
}

bool PageJournalPending(const std::string& journalPath) {
  std::lock_guard<std::mutex> guard(registryLock);
  for (const auto& entry : Registry())
    if (entry.second.path == journalPath) return entry.second.batchOpen || entry.second.writeFailed;
  return false;
}

bool RollBackPageJournal(const std::string& filePath, const std::string& journalPath) {
  int journalFd = open(journalPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (journalFd < 0) return true;
  struct stat journalInfo;
  if (fstat(journalFd, &journalInfo) != 0 || !S_ISREG(journalInfo.st_mode)) {
    close(journalFd);
    return true;  // no journal of ours: nothing to undo (and no journal can be made there)
  }
  std::vector<char> bytes;
  char chunk[65536];
  for (ssize_t n; (n = read(journalFd, chunk, sizeof chunk)) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + n);
  close(journalFd);
  const std::string name = BaseName(filePath);
  auto discard = [&](const char* why) {
    DebugOutputF("Record store: discarded the undo journal of %s: %s\r\n", name.c_str(), why);
    return unlink(journalPath.c_str()) == 0 || errno == ENOENT;
  };

  JournalHeader header;
  if (bytes.size() < sizeof header) {
    unlink(journalPath.c_str());
    return true;  // nothing to undo
  }
  std::memcpy(&header, bytes.data(), sizeof header);
  if (header.magic != JOURNAL_MAGIC) return discard("not a journal of this program");

  // Entries in order; a cut-off last entry guarded a write that never started.
  struct Range {
    uint64_t offset;
    size_t data;
    uint64_t length;
  };
  std::vector<Range> ranges;
  uint64_t lowestSize = header.baseSize;  // the smallest size the batch may have left
  for (size_t pos = sizeof header; pos + sizeof(EntryHeader) <= bytes.size();) {
    EntryHeader entry;
    std::memcpy(&entry, bytes.data() + pos, sizeof entry);
    if (entry.length > bytes.size() - pos - sizeof entry) break;
    ranges.push_back({entry.offset, pos + sizeof entry, entry.length});
    if (entry.flags & ENTRY_TRUNCATED) lowestSize = std::min(lowestSize, entry.offset);
    pos += sizeof entry + entry.length;
  }

  int fd = open(filePath.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? discard("the file is gone") : false;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return discard("its file is not a regular file");
  }
  // A file put in its place since (a backup, another store's file) must not
  // get these pages: it has another file id, or a size this batch never left.
  uint8_t fileId[FILE_ID_SIZE];
  ReadFileId(fd, fileId);
  if (std::memcmp(fileId, header.fileId, FILE_ID_SIZE) != 0 ||
      static_cast<uint64_t>(info.st_size) < lowestSize) {
    close(fd);
    return discard("it was written for another file of that name");
  }
  bool ok = true;
  for (auto range = ranges.rbegin(); range != ranges.rend() && ok; ++range)
    ok = StoreWriteAllAt(fd, bytes.data() + range->data, range->length, static_cast<off_t>(range->offset));
  ok = ok && StoreFileIo().ftruncate(fd, static_cast<off_t>(header.baseSize)) == 0 &&
       StoreFileIo().fsync(fd) == 0;
  const int error = ok ? 0 : errno;
  close(fd);
  if (ok) unlink(journalPath.c_str());
  DebugOutputF("Record store: %s %zu page writes of %s that a sync left unfinished\r\n",
               ok ? "undid" : "could not undo", ranges.size(), name.c_str());
  errno = error;  // the caller tells why
  return ok;
}
