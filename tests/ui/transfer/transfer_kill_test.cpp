// A reader -> PC transfer killed at random moments: the store opens clean
// afterwards, and every template the log reported as stored is there.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "link/communication.h"
#include "platform/text_codec.h"
#include "reader-sim/reader_sim.h"
#include "support/language.h"
#include "support/temp_home.h"
#include "ui/transfer/transfer_operations.h"

namespace {

constexpr int READER_USERS = 300;
constexpr int KILLS = 100;

// Each log line goes straight into a pipe, so what the parent reads is what
// the transfer had reported when it died.
class PipeReport : public ITransferReport {
 public:
  explicit PipeReport(int logFd) : fd(logFd) {}
  void Log(const std::u16string& text) override {
    std::string bytes = ToUtf8(text);
    for (size_t done = 0; done < bytes.size();) {
      ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  void Progress(int) override {}
  bool CancelRequested() override { return false; }

 private:
  int fd;
};

// The child: reader 7 on COM1 copied into the store in `directory`.
[[noreturn]] void RunChild(const std::string& directory, int logFd) {
  CRecordStore store;
  if (store.Open(FromUtf8(directory)) != 0) _exit(2);
  CSerial serial;
  PacketBuffer buffer;
  SimReaderDiscovery noUsb;
  CCommunication connection(serial, buffer, noUsb);
  if (connection.OpenLink(LINK_SERIAL, 0, 4, 7, false) != LINK_OPEN) _exit(3);
  TransferJob job;
  job.operation = OP_UPLOAD_NEW_DEVICE;
  job.sourceDeviceId = 7;
  job.newDeviceName = u"Killed";
  PipeReport report(logFd);
  int result = RunTransfer(connection, store, job, report);
  _exit(result == 0 ? 0 : 4);
}

struct ChildRun {
  std::string log;
  bool finished = false;  // exited by itself before the kill
};

// Starts the child and kills it after `afterMs` (no kill when negative).
ChildRun RunAndKill(const std::string& directory, int afterMs) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    RunChild(directory, fds[1]);
  }
  close(fds[1]);
  ChildRun run;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(afterMs < 0 ? 600000 : afterMs);
  char chunk[4096];
  bool open = true;
  while (open) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    ssize_t n = read(fds[0], chunk, sizeof chunk);
    if (n <= 0) open = false;
    else run.log.append(chunk, static_cast<size_t>(n));
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  run.finished = WIFEXITED(status);
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) run.log.append(chunk, static_cast<size_t>(n));
  close(fds[0]);
  return run;
}

// (user, finger) of every "successed" line.
std::vector<std::pair<uint32_t, int>> StoredByLog(const std::string& log) {
  std::vector<std::pair<uint32_t, int>> stored;
  size_t at = 0;
  while ((at = log.find("Uploading ", at)) != std::string::npos) {
    unsigned user = 0;
    int finger = 0;
    char word[16] = {};
    if (std::sscanf(log.c_str() + at, "Uploading %u user's %d FP Data is %15s", &user, &finger, word) == 3 &&
        std::string(word) == "successed.")
      stored.emplace_back(user, finger);
    at += 10;
  }
  return stored;
}

// The files exist before the transfer starts, as they do under a console
// that has opened its store; the transfer's writes are what is killed here.
void PrepareStore(const std::string& directory) {
  std::filesystem::create_directories(directory);
  CRecordStore store;
  ASSERT_EQ(store.Open(FromUtf8(directory)), 0);
}

bool VerifyFile(const std::string& path) {
  std::string command = "db5.3_verify -q '" + path + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST(TransferKillTest, AKilledTransferLeavesEveryLoggedTemplateInACleanStore) {
  ScopedLanguageRestore restoreLanguage;
  ASSERT_TRUE(UseEnglish());
  ScopedTempHome home;
  PtyBus bus("COM1");
  ASSERT_TRUE(bus.Ok());
  SimReader& reader = bus.AddReader({.id = 7, .users = READER_USERS});
  ASSERT_TRUE(bus.Start());
  const std::vector<SimUser> users = reader.Users();
  // tmpfs where there is one: a kill leaves its writes in the page cache as
  // on a disk, and the syncs cost nothing.
  const std::string base = std::string(std::filesystem::exists("/dev/shm") ? "/dev/shm" : home.Root().c_str()) +
                           "/veyra-kill-" + std::to_string(getpid()) + "/";

  // One whole transfer sets the range of the kill moments.
  PrepareStore(base + "whole/");
  auto start = std::chrono::steady_clock::now();
  ChildRun whole = RunAndKill(base + "whole/", -1);
  const int wholeMs = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  ASSERT_TRUE(whole.finished);
  ASSERT_EQ(StoredByLog(whole.log).size(), static_cast<size_t>(READER_USERS * 2));

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed) + ", whole transfer " + std::to_string(wholeMs) + " ms");
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> moment(0, wholeMs);
  size_t loggedTotal = 0;
  for (int kill = 0; kill < KILLS; ++kill) {
    const std::string directory = base + std::to_string(kill) + "/";
    PrepareStore(directory);
    ChildRun run = RunAndKill(directory, moment(random));
    SCOPED_TRACE("kill " + std::to_string(kill));

    CRecordStore store;
    ASSERT_EQ(store.Open(FromUtf8(directory)), 0);
    for (const auto& [user, finger] : StoredByLog(run.log)) {
      ++loggedTotal;
      FingerTemplate stored;
      ASSERT_EQ(store.GetTemplate(7, user, static_cast<uint8_t>(finger), stored), STORE_OK) << user;
      EXPECT_EQ(std::memcmp(stored.bytes, users.at(user - 1).templates[finger].data(), sizeof stored.bytes), 0);
      EXPECT_TRUE(store.UserExists(user));
    }
    store.Close();
    for (const char* file : {"Emp.db", "DeviceInfo.db", "EnrollData.db"})
      if (std::filesystem::exists(directory + file)) {
        EXPECT_TRUE(VerifyFile(directory + file)) << file;
      }
    std::filesystem::remove_all(directory);
  }
  EXPECT_GT(loggedTotal, 0u) << "the kills all came before anything was stored";
  std::filesystem::remove_all(base);
}

}  // namespace
