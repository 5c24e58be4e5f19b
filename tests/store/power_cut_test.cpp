// A power cut: every write that reached a file since its last flush may be
// lost, kept, or half written, in any mix, and the process is gone. The
// disk is simulated at the store's I/O calls; flushes are honoured.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>

#include "platform/debug_output.h"
#include "store/store_file_calls.h"
#include "store_fixture.h"
#include "write_mix.h"

namespace {

// One write since the last flush of its file, undoable and redoable.
struct Unflushed {
  int fd;
  off_t offset;
  std::string before;  // what [offset, offset + after.size()) held, within the old size
  std::string after;
  off_t sizeBefore;
  bool truncation;  // ftruncate to offset
};

using FileKey = std::pair<dev_t, ino_t>;
std::map<FileKey, std::vector<Unflushed>> unflushed;
long callsBeforeCut = -1;
std::mt19937 cutRandom;

FileKey KeyOf(int fd) {
  struct stat info;
  fstat(fd, &info);
  return {info.st_dev, info.st_ino};
}

off_t SizeOf(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 ? info.st_size : 0;
}

std::string ReadAt(int fd, off_t offset, size_t length) {
  std::string bytes(length, '\0');
  ssize_t n = pread(fd, bytes.data(), length, offset);
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return bytes;
}

// The machine loses power: what each file got since its last flush is
// dropped, kept or torn at random, then the process ends at once.
[[noreturn]] void PowerCut() {
  for (auto& [key, writes] : unflushed) {
    for (auto w = writes.rbegin(); w != writes.rend(); ++w) {
      pwrite(w->fd, w->before.data(), w->before.size(), w->offset);
      ftruncate(w->fd, w->sizeBefore);
    }
    const size_t torn = writes.empty() ? 0 : cutRandom() % writes.size();
    for (size_t k = 0; k < writes.size(); ++k) {
      const Unflushed& w = writes[k];
      const int fate = cutRandom() % 3;  // 0 lost, 1 kept, 2 half written (one per file)
      if (w.truncation) {
        if (fate != 0) ftruncate(w.fd, w.offset);
      } else if (k == torn && fate == 2) {
        pwrite(w.fd, w.after.data(), w.after.size() / 2, w.offset);
      } else if (fate != 0) {
        pwrite(w.fd, w.after.data(), w.after.size(), w.offset);
      }
    }
  }
  _exit(0);
}

void CountCall() {
  if (callsBeforeCut >= 0 && callsBeforeCut-- == 0) PowerCut();
}

void Remember(int fd, off_t offset, const void* data, size_t length) {
  Unflushed w{
      fd,         offset, ReadAt(fd, offset, length), std::string(static_cast<const char*>(data), length),
      SizeOf(fd), false};
  unflushed[KeyOf(fd)].push_back(std::move(w));
}

ssize_t CutPwrite(int fd, const void* data, size_t length, off_t offset) {
  CountCall();
  Remember(fd, offset, data, length);
  return pwrite(fd, data, length, offset);
}

ssize_t CutWrite(int fd, const void* data, size_t length) {
  CountCall();
  Remember(fd, lseek(fd, 0, SEEK_CUR), data, length);
  return write(fd, data, length);
}

int CutFtruncate(int fd, off_t length) {
  CountCall();
  const off_t size = SizeOf(fd);
  Unflushed w{fd, length, length < size ? ReadAt(fd, length, static_cast<size_t>(size - length)) : "",
              {}, size,   true};
  unflushed[KeyOf(fd)].push_back(std::move(w));
  return ftruncate(fd, length);
}

int CutFsync(int fd) {
  CountCall();
  int result = fsync(fd);
  if (result == 0) unflushed.erase(KeyOf(fd));
  return result;
}

constexpr uint32_t WRITES_PER_RUN = 12;

// Runs in the child: from write `first` on, with the power cut after
// `calls` I/O calls. Each acknowledged write is reported on the pipe.
[[noreturn]] void WriteUntilPowerCut(const std::string& dir, uint32_t first, long calls, int reportFd) {
  SetDebugSink([](std::string_view) {});
  cutRandom.seed(static_cast<uint32_t>(first * 7919 + calls));
  CRecordStore store;
  if (store.Open(FromUtf8(dir)) != 0) _exit(2);
  StoreFileIo() = StoreFileCalls{CutWrite, CutPwrite, CutFtruncate, CutFsync};
  callsBeforeCut = calls;
  for (uint32_t i = first; i < first + WRITES_PER_RUN; ++i) {
    if (!write_mix::Perform(store, write_mix::WriteNumber(i))) _exit(3);
    if (write(reportFd, &i, sizeof i) != sizeof i) _exit(4);
  }
  _exit(5);  // the cut came later than all the writes
}

TEST(PowerCut, NoAcknowledgedWriteIsLostOverCutPoints) {
  const std::string dir = MakeTempDirectory();
  TraceCollector traces;
  write_mix::State model;
  {
    // A store with some body, so cuts land in splits and overflow pages too.
    CRecordStore store;
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
    for (uint32_t i = 1; i <= 400; ++i) {
      ASSERT_TRUE(write_mix::Perform(store, write_mix::WriteNumber(i)));
      write_mix::Apply(model, write_mix::WriteNumber(i));
    }
  }
  uint32_t next = 401;
  int cuts = 0;
  size_t acknowledgedTotal = 0;
  constexpr int CUTS = 240;
  for (long calls = 0; cuts < CUTS; calls = (calls + 1) % 60) {
    const auto [child, reportFd] = StartWriter([&](int fd) { WriteUntilPowerCut(dir, next, calls, fd); });
    int status = 0;
    waitpid(child, &status, 0);
    uint32_t i;
    while (read(reportFd, &i, sizeof i) == sizeof i) {
      write_mix::Apply(model, write_mix::WriteNumber(i));
      ++acknowledgedTotal;
      next = i + 1;
    }
    close(reportFd);
    ASSERT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 5))
        << "writer failed, status " << status;
    if (WEXITSTATUS(status) == 0) ++cuts;
    write_mix::State withUnderWay = model;
    write_mix::Apply(withUnderWay, write_mix::WriteNumber(next));

    CRecordStore store;
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0) << "after cut " << cuts;
    const std::string faults = write_mix::CheckAndAdopt(model, withUnderWay, write_mix::Read(store));
    ASSERT_EQ(faults, "") << "after cut " << cuts << " at call " << calls << "\n"
                          << ::testing::PrintToString(traces.lines);
    store.Close();
    ASSERT_EQ(VerifyRecordFiles(dir), "") << "after cut " << cuts << " at call " << calls;
  }
  const size_t rebuilt = traces.Count("Record store: rebuilt");
  const size_t undone = traces.Count("Record store: undid");
  std::printf(
      "[ powercut ] %d cuts at I/O calls 0..59 of a run, %zu acknowledged writes, 0 lost; %zu journals "
      "rolled back, %zu files rebuilt\n",
      cuts, acknowledgedTotal, undone, rebuilt);
  EXPECT_EQ(rebuilt, 0u) << "the flushed journal alone puts every cut right";
  std::filesystem::remove_all(dir);
}

}  // namespace
