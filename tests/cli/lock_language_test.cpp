// The console's single-instance lock and the settings file's language.
#include <sys/stat.h>

#include <filesystem>

#include "cli/console_lock.h"
#include "cli/veyractl_fixture.h"
#include "platform/instance_lock.h"
#include "store/settings_file.h"

namespace {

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
