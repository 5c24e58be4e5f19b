/*
 * Drives CVeyraControlApp::InitInstance through a scripted IAppShell and checks which dialogs
 * startup shows, in what order, and which ending it records. The tests bear out this order:
 * language module, then the single-instance check, then the settings report, then the password
 * dialog, then the record store and the main window. Each fixture test gets a fresh temporary
 * home, message-box recorder, shell and process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <typeinfo>

#include "app/app_shell.h"
#include "app/veyra_control_dlg.h"
#include "app/veyra_process.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "support/language.h"
#include "support/recording_message_boxes.h"
#include "support/temp_home.h"
#include "support/test_dialog_host.h"
#include "ui/preferences/password_dlg.h"

namespace {

// Answers each modal dialog from a script and remembers what was shown.
class ScriptedShell : public IAppShell {
 public:
  // Records each dialog's dynamic type and opens it in a TestDialogHost. It returns the scripted
  // result for the password dialog and 0 for every other dialog, which closes the main window.
  int RunModal(CDialog& dialog) override {
    shown.push_back(&typeid(dialog));
    TestDialogHost host(dialog);
    host.Open();
    if (dynamic_cast<CPasswordDlg*>(&dialog)) return passwordResult;
    return 0;
  }
  // The default accepts the password dialog; tests that need a refusal set IDCANCEL_RESULT.
  int passwordResult = IDOK_RESULT;
  std::vector<const std::type_info*> shown;
};

class StartupTest : public ::testing::Test {
 protected:
  ScopedTempHome home;
  RecordingMessageBoxes boxes;
  ScriptedShell shell;
  CVeyraProcess process;
};

TEST_F(StartupTest, PasswordThenMainWindow) {
  // InitInstance returns false even on the normal path, once the main window has closed.
  EXPECT_FALSE(process.app.InitInstance(shell));
  EXPECT_EQ(process.app.ending, CVeyraControlApp::Ending::MainWindowClosed);
  ASSERT_EQ(shell.shown.size(), 2u);
  EXPECT_EQ(*shell.shown[0], typeid(CPasswordDlg));
  EXPECT_EQ(*shell.shown[1], typeid(CVeyraControlDlg));
  EXPECT_TRUE(process.store.IsOpen());
  EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(StartupTest, MissingModuleEndsBeforeTheInstanceCheck) {
  CInstanceLock other;
  ASSERT_TRUE(other.Acquire());
  // The instance lock is already held, yet the ending is NoLanguageModule rather than
  // SecondInstance, which shows that the module load happens first.
  process.app.loadResourceModule = [](uint8_t) { return false; };
  process.app.InitInstance(shell);
  EXPECT_EQ(process.app.ending, CVeyraControlApp::Ending::NoLanguageModule);
  EXPECT_TRUE(boxes.Messages().empty());  // the loader shows its own message; nothing else follows
  EXPECT_TRUE(shell.shown.empty());
}

TEST_F(StartupTest, SecondInstanceIsRefused) {
  CInstanceLock first;
  ASSERT_TRUE(first.Acquire());
  process.app.InitInstance(shell);
  EXPECT_EQ(process.app.ending, CVeyraControlApp::Ending::SecondInstance);
  auto messages = boxes.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, u"Program already is running.");
  EXPECT_EQ(messages[0].caption, u"Veyra Control");
  EXPECT_EQ(messages[0].icon, MB_ICON_WARNING);
  EXPECT_TRUE(shell.shown.empty());
}

TEST_F(StartupTest, DamagedSettingsFileIsReportedBeforeTheGate) {
  const std::string settingsPath = ToUtf8(CDataBase().SettingsPath());
  { std::ofstream emptied(settingsPath, std::ios::trunc); }
  shell.passwordResult = IDCANCEL_RESULT;
  process.app.InitInstance(shell);
  auto messages = boxes.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].icon, MB_ICON_WARNING);
  const std::u16string text = messages[0].text;
  // rfind with position 0 only matches at the start, so this is a prefix test; the suffix after
  // ".damaged-" is not fixed.
  EXPECT_EQ(text.rfind(u"The settings could not be read; the default settings are in force (password \"pomel\"). "
                       u"The damaged settings file was kept as " + FromUtf8(settingsPath) + u".damaged-", 0),
            0u)
      << ToUtf8(text);
  EXPECT_STREQ(process.settingsBlock.password, "pomel");
  EXPECT_EQ(shell.shown.size(), 1u) << "the gate follows";
}

TEST_F(StartupTest, CancelledPasswordOpensNoRecordFile) {
  shell.passwordResult = IDCANCEL_RESULT;
  process.app.InitInstance(shell);
  EXPECT_EQ(process.app.ending, CVeyraControlApp::Ending::PasswordRefused);
  EXPECT_FALSE(process.store.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(DataDirectory() + "Emp.db"));
  EXPECT_EQ(shell.shown.size(), 1u);
}

TEST_F(StartupTest, LanguageByteChoosesTheModule) {
  struct Case {
    uint8_t language;
    std::u16string caption;
  } cases[] = {{0, u"Fingerprint Access Reader"}, {7, u"Fingerprint Access Reader"}, {1, {}}};
  ASSERT_TRUE(UseGerman());
  // The German caption is read from the German module before the loop, so the third case has a
  // value to expect.
  cases[2].caption = LoadResString(105);
  for (const auto& c : cases) {
    // Each case uses its own home and process, writes its language byte into the settings, and
    // then starts with the password dialog cancelled.
    ScopedTempHome own;
    CVeyraProcess fresh;
    fresh.settings.Load(&fresh.settingsBlock);
    fresh.settingsBlock.language = c.language;
    ASSERT_EQ(fresh.settings.Save(&fresh.settingsBlock), 1);
    ScriptedShell script;
    script.passwordResult = IDCANCEL_RESULT;
    fresh.app.InitInstance(script);
    EXPECT_EQ(LoadResString(105), c.caption) << int(c.language);
  }
}

}  // namespace
