// The console's single-instance lock and the settings file's language.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "cli/veyractl_fixture.h"
#include "platform/instance_lock.h"
#include "store/settings_file.h"

namespace {

// A process holding the lock as a running VeyraControl does, until released.
class ConsoleHoldingTheLock {
 public:
  // `runtimeDirectory`: the console's own XDG_RUNTIME_DIR (a login other than the test's).
  explicit ConsoleHoldingTheLock(const std::string& runtimeDirectory = {}) {
    // Close-on-exec keeps the pipes out of the veyractl runs.
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) return;
    child = fork();
    if (child == 0) {
      close(release[1]);  // else the end of the test never reads as end of file here
      close(ready[0]);
      if (!runtimeDirectory.empty()) setenv("XDG_RUNTIME_DIR", runtimeDirectory.c_str(), 1);
      CInstanceLock lock;
      char held = lock.Acquire() ? 'y' : 'n';
      if (write(ready[1], &held, 1) != 1) _exit(1);
      char ignored;
      while (read(release[0], &ignored, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char answer = 0;
    holding = child > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
  }
  ~ConsoleHoldingTheLock() {
    close(release[1]);
    close(ready[0]);
    if (child > 0) waitpid(child, nullptr, 0);
  }
  bool Holding() const { return holding; }

 private:
  int ready[2] = {-1, -1};
  int release[2] = {-1, -1};
  pid_t child = -1;
  bool holding = false;
};

void UseLanguage(uint8_t language) {
  CDataBase settings;
  SettingsBlock block;
  ASSERT_EQ(settings.Load(&block), 1);
  block.language = language;
  ASSERT_EQ(settings.Save(&block), 1);
}

TEST_F(VeyractlTest, RefusesWhileTheConsoleRunsInTheActiveLanguage) {
  Add("Front door", 1);
  struct Case {
    uint8_t language;
    std::string message;
  } cases[] = {{0, "Program already is running.\n"}, {1, "Das Programm läuft bereits.\n"}};
  for (const Case& c : cases) {
    UseLanguage(c.language);
    ConsoleHoldingTheLock console;
    ASSERT_TRUE(console.Holding());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"devices"}, {"remove", "1", "--json"}}) {
      VeyractlRun run = Run(args);
      EXPECT_EQ(run.exitCode, 1) << args[0];
      EXPECT_EQ(run.err, c.message);
      EXPECT_TRUE(run.out.empty());
    }
  }
  WithStore([](CRecordStore& store) { EXPECT_TRUE(store.DeviceExists(1)) << "nothing was removed"; });
}

// The lock guards the data folder: a console started from another login
// (another runtime folder) still keeps veyractl off its files.
TEST_F(VeyractlTest, LockLivesInTheDataFolderNotTheRuntimeFolder) {
  Add("Front door", 1);
  const std::string otherRuntime = Scratch() + "/other-run";
  ASSERT_EQ(mkdir(otherRuntime.c_str(), 0700), 0);
  {
    ConsoleHoldingTheLock console(otherRuntime);
    ASSERT_TRUE(console.Holding());
    EXPECT_TRUE(std::filesystem::exists(DataDirectory() + "KT418_QUANDEL_VEYRA_CONTROL.lock"));
    EXPECT_TRUE(std::filesystem::is_empty(otherRuntime));
    VeyractlRun run = Run({"remove", "1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Program already is running.\n");
  }
  WithStore([](CRecordStore& store) { EXPECT_TRUE(store.DeviceExists(1)); });

  // Another data folder is another set of files: no conflict.
  ConsoleHoldingTheLock console;
  ASSERT_TRUE(console.Holding());
  CInstanceLock elsewhere;
  EXPECT_TRUE(elsewhere.Acquire(Scratch() + "/"));
}

TEST_F(VeyractlTest, TextsFollowTheSettingsLanguage) {
  StartBus({ReaderWith(1, "")});
  Add("Tor", 1);
  UseLanguage(1);
  VeyractlRun scan = Run({"scan"});
  ASSERT_EQ(scan.exitCode, 0) << scan.err;
  EXPECT_EQ(scan.out,
            "No  Geräte-ID  Gerätename  RS485-Verbindungsstatus\n"
            "0   1          Tor         Online\n");
  VeyractlRun missing = Run({"info", "7"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "Bitte wählen Sie ein Gerät aus\n");
}

}  // namespace
