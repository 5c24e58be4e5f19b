/*
 * Tests the password gate that guards the preferences: at each OK it reads the stored password
 * from the settings file, not from the block in memory, and compares the typed text after
 * converting it to the ANSI code page. A missing, unreadable or empty settings file makes the
 * default password the only one accepted. A media check, injected through the constructor or the
 * real one, is run on the executable path when the dialog opens, and a positive result shows a
 * message and ends the dialog with Cancel. Each test runs in its own temporary home, so the
 * settings file starts absent.
 */
#include "ui/preferences/password_dlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/paths.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "support/language.h"
#include "support/temp_home.h"
#include "support/test_dialog_host.h"
#include "ui/preferences/preferences_texts.h"

namespace {

class PasswordDlgTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(UseEnglish()); }

  // Writes the password to the settings file the way the Setting dialog does.
  void StorePassword(const std::string& ansi) {
    // Load followed by Save replaces only the password field, so the other settings in the file
    // stay as they were.
    CDataBase file;
    SettingsBlock stored;
    ASSERT_EQ(file.Load(&stored), 1);
    // Strictly shorter than the field, so at least one zero byte ends the stored text.
    ASSERT_LT(ansi.size(), sizeof stored.password);
    // Zeroing the whole field first leaves no tail of a longer password stored by an earlier case.
    std::memset(stored.password, 0, sizeof stored.password);
    std::memcpy(stored.password, ansi.data(), ansi.size());
    ASSERT_EQ(file.Save(&stored), 1);
  }

  // Opens a fresh gate, types `typed` and presses OK.
  bool Accepts(const std::u16string& typed) {
    // The media check always answers false, so opening never ends the dialog early.
    CPasswordDlg dialog(database, block, [](const std::string&) { return false; });
    TestDialogHost host(dialog);
    host.Open();
    dialog.password = typed;
    dialog.OnOK();
    // Counts as accepted only when the dialog ended with OK and showed no message. Otherwise the
    // only message shown must be the not-correct text.
    if (host.ended) return host.endResult == IDOK_RESULT && host.messages.empty();
    EXPECT_EQ(host.Texts(), std::vector<std::u16string>{LoadResString(IDS_PASSWORD_NOT_CORRECT)});
    return false;
  }

  ScopedLanguageRestore restoreLanguage;
  ScopedTempHome home;
  CDataBase database;
  SettingsBlock block;
};

// Nothing is stored yet in the fresh home, and the default password opens the gate.
TEST_F(PasswordDlgTest, FirstRunCreatesTheFileAndTheDefaultPasswordOpens) {
  CPasswordDlg dialog(database, block, [](const std::string&) { return false; });
  TestDialogHost host(dialog);
  host.Open();

  EXPECT_EQ(dialog.caption, u"Password Verify");
  EXPECT_EQ(dialog.passwordLabel, u"Password :");
  EXPECT_EQ(dialog.okText, u"OK");
  EXPECT_EQ(dialog.cancelText, u"Cancel");
  EXPECT_FALSE(host.ended);

  dialog.password = u"pomel";
  dialog.OnOK();
  EXPECT_TRUE(host.ended);
  EXPECT_EQ(host.endResult, IDOK_RESULT);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(PasswordDlgTest, ComparesExactlyInTheAnsiCodePage) {
  const std::string sixtyThree(63, 'a');
  struct Case {
    std::string stored;  // ANSI bytes in the file
    std::u16string typed;
    bool accepted;
  } cases[] = {
      {"Secret", u"Secret", true},
      {"Secret", u"secret", false},  // case counts
      {"Secret", u"Secret ", false},
      {"Secret", u"Secre", false},
      {"", u"", true},
      {"", u"x", false},
      {"M\xFCller\x80", u"Müller€", true},  // CP1252 ü and €
      // A file written when such text became '?' must not let any stranger in.
      {"??????", u"\u043f\u0430\u0440\u043e\u043b\u044c", false},
      {sixtyThree, std::u16string(63, u'a'), true},
      // Too long for the field: never stored, so never right, and nothing overruns.
      {sixtyThree, std::u16string(64, u'a'), false},
      {sixtyThree, std::u16string(500, u'a'), false},
  };
  // Every case rewrites the file, and Accepts builds a new dialog each time, so no state carries
  // over between cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    StorePassword(c.stored);
    EXPECT_EQ(Accepts(c.typed), c.accepted);
  }
}

TEST_F(PasswordDlgTest, WrongPasswordKeepsTheDialogOpenForAnotherTry) {
  StorePassword("Secret");
  CPasswordDlg dialog(database, block, [](const std::string&) { return false; });
  TestDialogHost host(dialog);
  host.Open();

  // Nothing is selected on open. After each failure the typed text is kept and selected, and
  // dataToControlsCount grows, which shows the window was refreshed.
  EXPECT_FALSE(dialog.selectPassword);
  for (int attempt = 0; attempt < 3; ++attempt) {
    dialog.password = u"wrong";
    const int shown = host.dataToControlsCount;
    dialog.OnOK();
    EXPECT_FALSE(host.ended);
    EXPECT_EQ(dialog.password, u"wrong");
    // The window shows the wrong text selected, so typing replaces it.
    EXPECT_TRUE(dialog.selectPassword);
    EXPECT_GT(host.dataToControlsCount, shown);
  }
  EXPECT_EQ(host.messages.size(), 3u);

  dialog.password = u"Secret";
  dialog.OnOK();
  EXPECT_EQ(host.endResult, IDOK_RESULT);
}

TEST_F(PasswordDlgTest, ComparesWithTheFileNotWithAStaleBlock) {
  // The block in memory holds "old" while the file holds "new", and only the file's value opens
  // the gate.
  std::strcpy(block.password, "old");
  StorePassword("new");
  EXPECT_FALSE(Accepts(u"old"));
  EXPECT_TRUE(Accepts(u"new"));
}

// An empty or damaged file once let anybody in with an empty password.
TEST_F(PasswordDlgTest, BrokenSettingsFileAsksForTheDefaultPassword) {
  // A path inside a directory that does not exist, so the settings file can be neither read nor
  // created.
  CDataBase missing(FromUtf8(home.Root() + "/no-such-dir/settings.dat"));
  SettingsBlock empty;  // all zero, as start-up leaves it when no file can be made
  CPasswordDlg dialog(missing, empty, [](const std::string&) { return false; });
  TestDialogHost host(dialog);
  host.Open();
  dialog.password = u"";
  dialog.OnOK();
  EXPECT_FALSE(host.ended);
  dialog.password = u"pomel";
  dialog.OnOK();
  EXPECT_EQ(host.endResult, IDOK_RESULT);

  StorePassword("secret");
  // A settings file that exists but is empty behaves like the missing one: an empty password is
  // refused and the default is accepted.
  FILE* file = std::fopen(ToUtf8(database.SettingsPath()).c_str(), "w");  // emptied
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_FALSE(Accepts(u""));
  EXPECT_TRUE(Accepts(u"pomel"));
}

TEST_F(PasswordDlgTest, RefusesToRunFromOpticalMedia) {
  std::string checkedPath;
  // The injected check records the path it was given and reports optical media, so the dialog ends
  // during Open, before any password is typed.
  CPasswordDlg dialog(database, block, [&](const std::string& path) {
    checkedPath = path;
    return true;
  });
  TestDialogHost host(dialog);
  host.Open();

  EXPECT_EQ(checkedPath, ExecutablePath());
  EXPECT_EQ(host.Texts(), std::vector<std::u16string>{LoadResString(IDS_NOT_ON_CD_DRIVE)});
  EXPECT_TRUE(host.ended);
  EXPECT_EQ(host.endResult, IDCANCEL_RESULT);
}

TEST_F(PasswordDlgTest, TheRealMediaCheckLetsAProgramOnDiskRun) {
  // A path that does not exist is also reported as not on optical media.
  EXPECT_FALSE(IsOnOpticalMedia(ExecutablePath()));
  EXPECT_FALSE(IsOnOpticalMedia(home.Root() + "/does-not-exist"));

  // Without a third argument the dialog uses the real media check, which lets a program on disk
  // open with no message.
  CPasswordDlg dialog(database, block);
  TestDialogHost host(dialog);
  host.Open();
  EXPECT_FALSE(host.ended);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(PasswordDlgTest, CancelEndsWithCancel) {
  CPasswordDlg dialog(database, block, [](const std::string&) { return false; });
  TestDialogHost host(dialog);
  host.Open();
  dialog.OnCancel();
  EXPECT_EQ(host.endResult, IDCANCEL_RESULT);
}

}  // namespace
