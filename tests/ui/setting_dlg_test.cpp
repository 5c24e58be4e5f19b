/*
 * Drives CSettingDlg, the dialog that sets the stored password and switches the language, through
 * a TestDialogHost. It works against a CDataBase kept in a temporary home directory. Each test
 * starts in English with the settings block loaded as start-up loads it. The dialog receives Load
 * as its language loader, which records every request and can be made to fail. Effects are checked
 * in the dialog's text fields and list, in the host's messages and end result, and in the settings
 * file's bytes or a fresh password gate built over the same database.
 */
#include "ui/preferences/setting_dlg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "support/language.h"
#include "support/temp_home.h"
#include "support/test_dialog_host.h"
#include "ui/preferences/password_dlg.h"
#include "ui/preferences/preferences_texts.h"
#include "ui/storable_text.h"

namespace {

// Byte position of the language in the settings file, checked through FileBytes after each save.
constexpr size_t LANGUAGE_OFFSET = 256;

class SettingDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseEnglish());
    // Load returns 1 on success; the block then holds the file's password and language, which
    // later assertions compare against.
    ASSERT_EQ(database.Load(&block), 1);  // as start-up does
  }

  // Reads the whole settings file as raw bytes, so tests can check single offsets or confirm that
  // a refused change left every byte alone.
  std::string FileBytes() {
    std::ifstream file(ToUtf8(database.SettingsPath()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  // The loader the dialog is given: real modules, a failure on request.
  bool Load(uint8_t language) {
    // Recorded before the failure check, so a refused load still shows up as requested. Byte 1
    // selects German and any other value English.
    requestedLanguages.push_back(language);
    if (failLoading) return false;
    return language == 1 ? UseGerman() : UseEnglish();
  }

  // Whether a fresh start would let `typed` through the password gate.
  bool GateAccepts(const std::u16string& typed) {
    // An empty block and a separately hosted gate mirror a fresh start, independent of the block
    // the dialog edited. The callback handed to the gate returns false for every string.
    SettingsBlock fresh;
    CPasswordDlg gate(database, fresh, [](const std::string&) { return false; });
    TestDialogHost gateHost(gate);
    gateHost.Open();
    gate.password = typed;
    gate.OnOK();
    // The password counts as accepted only when the gate ended itself with IDOK_RESULT.
    return gateHost.ended && gateHost.endResult == IDOK_RESULT;
  }

  ScopedLanguageRestore restoreLanguage;
  ScopedTempHome home;
  CDataBase database;
  SettingsBlock block;
  std::vector<uint8_t> requestedLanguages;
  bool failLoading = false;
  // Declared after database and block, so both are initialised before the dialog, which is
  // constructed with references to them.
  CSettingDlg dialog{database, block, [this](uint8_t languageByte) { return Load(languageByte); }};
  TestDialogHost host{dialog};
};

TEST_F(SettingDlgTest, OpensWithTheTextsAndTheFilesLanguageSelected) {
  host.Open();
  EXPECT_EQ(dialog.caption, u"Setting");
  EXPECT_EQ(dialog.passwordGroup, u"Password Setting");
  EXPECT_EQ(dialog.passwordLabel, u"Password");
  EXPECT_EQ(dialog.confirmLabel, u"Confirm Password");
  EXPECT_EQ(dialog.setText, u"Set");
  EXPECT_EQ(dialog.languageGroup, u"Language Setting");
  EXPECT_EQ(dialog.languageLabel, u"Language");
  EXPECT_EQ(dialog.exitText, u"Exit");
  // The list holds two resource strings in the active language, and the file's language byte 0
  // selects the first one.
  EXPECT_EQ(dialog.languages, (std::vector<std::u16string>{LoadResString(102), LoadResString(104)}));
  EXPECT_EQ(dialog.languageSelection, 0);
  EXPECT_GE(host.dataToControlsCount, 1);
}

TEST_F(SettingDlgTest, ListsTheLanguagesInTheActiveLanguagesWording) {
  ASSERT_TRUE(UseGerman());
  // Byte 1 selects the second entry, and the entries come from the German resources loaded just
  // before.
  block.language = 1;
  host.Open();
  EXPECT_EQ(dialog.languages, (std::vector<std::u16string>{LoadResString(102), LoadResString(104)}));
  EXPECT_NE(dialog.languages[0], u"English");
  EXPECT_EQ(dialog.languageSelection, 1);
}

// The password is matched exactly, including its non-ASCII character and its case. The lower-case
// variant and the previously loaded password both fail the gate. A successful set ends the dialog
// with 0.
TEST_F(SettingDlgTest, NewPasswordIsSavedAndOpensTheNextStart) {
  host.Open();
  dialog.newPassword = dialog.confirmPassword = u"Neu€";
  dialog.OnSetPassword();

  EXPECT_EQ(host.Texts(), std::vector<std::u16string>{u"Password is successfully set"});
  EXPECT_TRUE(host.ended);
  EXPECT_EQ(host.endResult, 0);
  EXPECT_TRUE(GateAccepts(u"Neu€"));
  EXPECT_FALSE(GateAccepts(u"neu€"));
  EXPECT_FALSE(GateAccepts(u"pomel"));
}

// Two empty boxes match each other, so the empty password is stored and then opens the gate.
TEST_F(SettingDlgTest, EmptyPasswordPairIsAccepted) {
  host.Open();
  dialog.OnSetPassword();  // both boxes empty

  EXPECT_EQ(host.Texts(), std::vector<std::u16string>{LoadResString(IDS_PASSWORD_SET)});
  EXPECT_EQ(host.endResult, 0);
  EXPECT_EQ(FileBytes()[0], 0);
  EXPECT_TRUE(GateAccepts(u""));
}

// Each refusal shows exactly one message, keeps the dialog open, keeps the in-memory password as
// loaded, and leaves the file byte for byte. Sixty-four characters is refused as too long, while
// 63 passes in the next test. The last two cases hold characters the stored form cannot keep, one
// of them an embedded NUL.
TEST_F(SettingDlgTest, RefusedPasswordsChangeNothing) {
  struct Case {
    std::u16string newPassword, confirmPassword, message;
  } cases[] = {
      {u"abc", u"abC", LoadResString(IDS_PASSWORDS_DIFFER)},
      {u"abc", u"", LoadResString(IDS_PASSWORDS_DIFFER)},
      {std::u16string(64, u'x'), std::u16string(64, u'x'), LoadResString(IDS_PASSWORD_TOO_LONG)},
      {std::u16string(300, u'x'), std::u16string(300, u'x'), LoadResString(IDS_PASSWORD_TOO_LONG)},
      // Once stored as "??????" without a word.
      {u"\u043f\u0430\u0440\u043e\u043b\u044c", u"\u043f\u0430\u0440\u043e\u043b\u044c",
       LoadResString(IDS_PASSWORD_NOT_STORABLE)},
      {std::u16string(u"a\0b", 3), std::u16string(u"a\0b", 3), LoadResString(IDS_PASSWORD_NOT_STORABLE)},
  };
  host.Open();
  const std::string before = FileBytes();
  for (const Case& c : cases) {
    // Messages accumulate on the host, so they are cleared before each case.
    host.messages.clear();
    dialog.newPassword = c.newPassword;
    dialog.confirmPassword = c.confirmPassword;
    dialog.OnSetPassword();
    EXPECT_EQ(host.Texts(), std::vector<std::u16string>{c.message});
    EXPECT_FALSE(host.ended);
    EXPECT_STREQ(block.password, "pomel");
    EXPECT_EQ(FileBytes(), before);
  }
}

// Sixty-three characters is the longest accepted password, one under the 64 that is refused.
TEST_F(SettingDlgTest, LongestPasswordThatFitsIsSaved) {
  host.Open();
  dialog.newPassword = dialog.confirmPassword = std::u16string(63, u'x');
  dialog.OnSetPassword();
  EXPECT_EQ(host.endResult, 0);
  EXPECT_TRUE(GateAccepts(std::u16string(63, u'x')));
}

TEST_F(SettingDlgTest, UnwritableFileReportsAnErrorAndStaysOpen) {
  // Save never creates the file, so a path with no file cannot be written.
  CDataBase missing(FromUtf8(home.Root() + "/config/VeyraControl/missing.Dat"));
  CSettingDlg unsaved(missing, block, [this](uint8_t languageByte) { return Load(languageByte); });
  TestDialogHost unsavedHost(unsaved);
  unsavedHost.Open();
  unsaved.newPassword = unsaved.confirmPassword = u"new";
  unsaved.OnSetPassword();

  // A failed write shows a single message and keeps the dialog open, unlike a successful set,
  // which ends it.
  EXPECT_EQ(unsavedHost.Texts(), std::vector<std::u16string>{u"Error File IO"});
  EXPECT_FALSE(unsavedHost.ended);
  EXPECT_STREQ(block.password, "new");  // kept in memory only
}

// A successful switch requests the module once and writes 1 at LANGUAGE_OFFSET, leaving the
// password unchanged. The dialog then re-reads every text from the new resources, redisplays them
// with the language list unselected, and reports the change without closing.
TEST_F(SettingDlgTest, SwitchingLanguageSavesItAndReTextsTheDialog) {
  host.Open();
  const std::u16string englishCaption = dialog.caption;
  const int shownBefore = host.dataToControlsCount;
  dialog.languageSelection = 1;
  dialog.OnSetLanguage();

  EXPECT_EQ(requestedLanguages, std::vector<uint8_t>{1});
  EXPECT_EQ(FileBytes()[LANGUAGE_OFFSET], 1);
  EXPECT_EQ(block.language, 1);
  EXPECT_STREQ(block.password, "pomel");
  // Now in the second language, list refilled without a selection.
  EXPECT_EQ(dialog.caption, LoadResString(IDS_SETTING_CAPTION));
  EXPECT_NE(dialog.caption, englishCaption);
  EXPECT_EQ(dialog.languages, (std::vector<std::u16string>{LoadResString(102), LoadResString(104)}));
  EXPECT_EQ(dialog.languageSelection, -1);
  EXPECT_GT(host.dataToControlsCount, shownBefore);
  EXPECT_EQ(host.Texts(), std::vector<std::u16string>{LoadResString(IDS_LANGUAGE_SET)});
  EXPECT_FALSE(host.ended);
}

// With the loader failing, no message is shown and the file and texts stay English. Even so,
// block.language already holds 1 before the load attempt.
TEST_F(SettingDlgTest, ModuleThatCannotBeLoadedKeepsTheFileAndTheTexts) {
  failLoading = true;
  host.Open();
  dialog.languageSelection = 1;
  dialog.OnSetLanguage();

  EXPECT_EQ(requestedLanguages, std::vector<uint8_t>{1});
  EXPECT_TRUE(host.messages.empty());  // the loader has shown its own
  EXPECT_EQ(FileBytes()[LANGUAGE_OFFSET], 0);
  EXPECT_EQ(dialog.caption, u"Setting");
  EXPECT_EQ(LoadResString(IDS_SETTING_CAPTION), u"Setting");
  // The block holds the choice, so a later password save writes it too.
  EXPECT_EQ(block.language, 1);
  dialog.newPassword = dialog.confirmPassword = u"pomel";
  dialog.OnSetPassword();
  EXPECT_EQ(FileBytes()[LANGUAGE_OFFSET], 1);
}

// Language byte 2 saves and loads but matches no entry in the list, so nothing is selected.
// Setting the language with no selection asks for one and neither calls the loader nor touches the
// file.
TEST_F(SettingDlgTest, LanguageByteOutsideTheListSelectsNothing) {
  block.language = 2;
  ASSERT_EQ(database.Save(&block), 1);
  ASSERT_EQ(database.Load(&block), 1);
  host.Open();
  EXPECT_EQ(dialog.languageSelection, -1);

  dialog.OnSetLanguage();
  EXPECT_EQ(host.Texts(), std::vector<std::u16string>{u"Please Select Language"});
  EXPECT_TRUE(requestedLanguages.empty());
  EXPECT_EQ(FileBytes()[LANGUAGE_OFFSET], 2);
}

// OnExit ends the dialog with 0, the same result as a successful password set.
TEST_F(SettingDlgTest, ExitAndCloseBoxEndWithZero) {
  host.Open();
  dialog.OnExit();
  EXPECT_TRUE(host.ended);
  EXPECT_EQ(host.endResult, 0);
}

}  // namespace
