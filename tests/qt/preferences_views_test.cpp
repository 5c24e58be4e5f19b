/*
 * Drives the Qt password and settings views over their logic objects inside their real modal
 * loops, with English texts, a database in a temporary home and message boxes recorded instead of
 * shown. RunModalWith runs each test's clicks from inside the loop and closes the view with -1 if
 * they did not end it. The fixture loads the settings block in SetUp, and the views read it and
 * write it back through the database.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "qt/preferences/password_dlg_view.h"
#include "qt/preferences/setting_dlg_view.h"
#include "qt/qt_text.h"
#include "qt/view_registry.h"
#include "support/language.h"
#include "support/recording_message_boxes.h"
#include "support/temp_home.h"
#include "ui/preferences/preferences_texts.h"

namespace {

// Looks up the resource text in whichever language is active at the call, so after a language
// switch the same id gives the new wording.
QString Text(uint32_t id) { return ToQString(LoadResString(id)); }

// Collects the combo box entries in order, so a whole list can be compared in one check.
QStringList Items(const QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

// Runs `steps` inside the view's modal loop, then closes the view with -1 if
// the steps did not end it, so a broken wiring fails instead of hanging.
int RunModalWith(QtDialogView& view, const std::function<void()>& steps) {
  // A zero-delay timer fires only once RunModal has entered its event loop, so the steps see the
  // shown view; with the view as context the call is dropped if the view is gone.
  QTimer::singleShot(0, &view, [&] {
    steps();
    if (view.isVisible()) view.done(-1);
  });
  // The result is whatever done() was given: by the view's own buttons, or -1 from the timer
  // above.
  return view.RunModal();
}

class PreferencesViewsTest : public testing::Test {
 protected:
  void SetUp() override {
    // English is needed because the tests compare against literal English captions.
    ASSERT_TRUE(UseEnglish());
    // A result of 1 is the success value the tests expect from Load, and the block then holds the
    // stored password and language.
    ASSERT_EQ(database.Load(&block), 1);
  }

  // Declared first, so it is destroyed last and puts the language back after every other member is
  // gone.
  ScopedLanguageRestore restoreLanguage;
  // Declared before the database so the temporary home exists while the database is built and
  // outlives it.
  ScopedTempHome home;
  RecordingMessageBoxes boxes;
  CDataBase database;
  SettingsBlock block;
};

TEST_F(PreferencesViewsTest, RegistryKnowsBothViews) {
  CPasswordDlg password(database, block);
  // A language setter that always reports success; this test only checks which view class the
  // registry builds.
  CSettingDlg setting(database, block, [](uint8_t) { return true; });
  EXPECT_NE(dynamic_cast<PasswordDlgView*>(CreateDialogView(password, nullptr).get()), nullptr);
  EXPECT_NE(dynamic_cast<SettingDlgView*>(CreateDialogView(setting, nullptr).get()), nullptr);
}

TEST_F(PreferencesViewsTest, PasswordGateShowsItsTextsAndChecksWhatIsTyped) {
  // The check given here answers false, which by contrast with the CD test below lets the gate
  // show itself and ask for a password.
  CPasswordDlg logic(database, block, [](const std::string&) { return false; });
  PasswordDlgView view(logic, nullptr);

  int result = RunModalWith(view, [&] {
    auto* edit = view.findChild<QLineEdit*>(QStringLiteral("password"));
    auto* ok = view.findChild<QPushButton*>(QStringLiteral("ok"));
    ASSERT_TRUE(edit && ok);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Password Verify"));
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(view.findChild<QPushButton*>(QStringLiteral("cancel"))->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(view.findChildren<QLabel*>().front()->text(), QStringLiteral("&Password :"));
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);

    // The first attempt differs from the accepted one only in case, so it must be rejected with
    // one message and the view must stay open.
    edit->setText(QStringLiteral("Pomel"));
    ok->click();
    EXPECT_EQ(boxes.Texts(), std::vector<std::u16string>{LoadResString(IDS_PASSWORD_NOT_CORRECT)});
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("Pomel"));
    // The wrong text is selected, so what is typed next replaces it.
    EXPECT_EQ(edit->selectedText(), QStringLiteral("Pomel"));
    // On an offscreen platform the view may not be the active window, and then focus cannot be
    // checked.
    EXPECT_TRUE(edit->hasFocus() || !view.isActiveWindow());
    // insert replaces the selected wrong text, so the field holds only the new attempt.
    edit->insert(QStringLiteral("pomel"));
    EXPECT_EQ(edit->text(), QStringLiteral("pomel"));
    ok->click();
  });
  // The second click closes the view with the OK result, and the box count stays at one, so a
  // correct password shows no message.
  EXPECT_EQ(result, IDOK_RESULT);
  EXPECT_EQ(boxes.Texts().size(), 1u);
}

TEST_F(PreferencesViewsTest, PasswordGateOnACdEndsWithoutShowingItself) {
  CPasswordDlg logic(database, block, [](const std::string&) { return true; });
  PasswordDlgView view(logic, nullptr);
  // No steps run any click: the view ends itself with Cancel after one message, and the timer's -1
  // would show if it had not.
  EXPECT_EQ(RunModalWith(view, [] {}), IDCANCEL_RESULT);
  EXPECT_EQ(boxes.Texts(), std::vector<std::u16string>{LoadResString(IDS_NOT_ON_CD_DRIVE)});
}

TEST_F(PreferencesViewsTest, SettingViewSwitchesLanguageAndSetsThePassword) {
  // Index 1 switches the process to German and any other index to English, and the setter returns
  // whether the switch worked.
  CSettingDlg logic(database, block, [](uint8_t language) { return language == 1 ? UseGerman() : UseEnglish(); });
  SettingDlgView view(logic, nullptr);

  int result = RunModalWith(view, [&] {
    auto* list = view.findChild<QComboBox*>(QStringLiteral("language"));
    auto* setLanguage = view.findChild<QPushButton*>(QStringLiteral("setLanguage"));
    auto* setPassword = view.findChild<QPushButton*>(QStringLiteral("setPassword"));
    auto* newPassword = view.findChild<QLineEdit*>(QStringLiteral("newPassword"));
    auto* confirmPassword = view.findChild<QLineEdit*>(QStringLiteral("confirmPassword"));
    ASSERT_TRUE(list && setLanguage && setPassword && newPassword && confirmPassword);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Setting"));
    EXPECT_EQ(setPassword->text(), QStringLiteral("Set"));
    EXPECT_EQ(view.findChild<QPushButton*>(QStringLiteral("exit"))->text(), QStringLiteral("Exit"));
    EXPECT_EQ(Items(list), (QStringList{Text(IDS_LANGUAGE_FIRST), Text(IDS_LANGUAGE_SECOND)}));
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(newPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(confirmPassword->echoMode(), QLineEdit::Password);

    list->setCurrentIndex(1);
    setLanguage->click();
    // The caption now comes from the resources of the new language, which is why it differs from
    // the English "Setting".
    EXPECT_EQ(view.windowTitle(), Text(IDS_SETTING_CAPTION));
    EXPECT_NE(view.windowTitle(), QStringLiteral("Setting"));
    EXPECT_EQ(Items(list), (QStringList{Text(IDS_LANGUAGE_FIRST), Text(IDS_LANGUAGE_SECOND)}));
    // The entries are reloaded in the new language and no entry is selected afterwards.
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(boxes.Texts(), std::vector<std::u16string>{LoadResString(IDS_LANGUAGE_SET)});

    // Emptied so the next check sees only the message from the password button.
    boxes.Clear();
    newPassword->setText(QStringLiteral("abc"));
    confirmPassword->setText(QStringLiteral("abd"));
    // Differing fields give one message and the view stays open.
    setPassword->click();
    EXPECT_EQ(boxes.Texts(), std::vector<std::u16string>{LoadResString(IDS_PASSWORDS_DIFFER)});
    EXPECT_TRUE(view.isVisible());

    confirmPassword->setText(QStringLiteral("abc"));
    setPassword->click();
  });
  // A successful password set ends the modal loop with 0, not with the -1 the timer would give.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(boxes.Texts().back(), LoadResString(IDS_PASSWORD_SET));
  SettingsBlock saved;
  // Reloading from the database shows that the password and the German choice were written, not
  // only held by the view.
  ASSERT_EQ(database.Load(&saved), 1);
  EXPECT_STREQ(saved.password, "abc");
  EXPECT_EQ(saved.language, 1);
}

}  // namespace
