// The main window's Back Up... and Restore... on the console's open store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/veyra_control_dlg.h"
#include "link/communication.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "store/record_store.h"
#include "store/settings_file.h"
#include "support/language.h"
#include "support/reader_record.h"
#include "support/temp_home.h"
#include "support/test_dialog_host.h"

namespace {

class MainWindowBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseEnglish());
    SettingsBlock settings;
    ASSERT_EQ(CDataBase().Load(&settings), 1);  // as at start-up
    ASSERT_EQ(store.Open(directory), 0);
    // The test counts a false PutDevice as success, as it does DeleteDevice below.
    ASSERT_FALSE(store.PutDevice(2, ReaderRecord({.id = 2, .name = u"Gate"})));
    ASSERT_FALSE(store.PutDevice(5, ReaderRecord({.id = 5, .name = u"Hall"})));
    // Counts settings reloads, which a completed restore makes once and a refused one never.
    window.onSettingsRestored = [this] { ++settingsReloads; };
    // The window opens after both readers are stored, so its list starts with Gate and Hall.
    host.Open();
  }

  std::vector<std::u16string> Names() const {
    std::vector<std::u16string> names;
    for (const DeviceListRow& row : window.rows) names.push_back(row.name);
    return names;
  }

  ScopedTempHome home;
  std::u16string directory = FromUtf8(DataDirectory());
  std::string archive = home.Root() + "/site.tar";
  PacketBuffer buffer{};
  CSerial serial;
  CCommunication connection{serial, buffer};
  CRecordStore store;
  CVeyraControlDlg window{store, connection, directory, ManagementDialogs{}};
  TestDialogHost host{window};
  int settingsReloads = 0;
};

TEST_F(MainWindowBackupTest, RestoreAsksThenPutsTheBackedUpRegisterBackIntoTheOpenStore) {
  // The backup holds readers 2 and 5; reader 5 is then removed so that the restore has something
  // to bring back.
  window.OnBackUp(FromUtf8(archive));
  ASSERT_EQ(host.Texts().back(), u"The PC's data was backed up to " + FromUtf8(archive) + u".");
  ASSERT_FALSE(store.DeleteDevice(5));
  window.RefreshDeviceList();
  ASSERT_EQ(Names(), std::vector<std::u16string>{u"Gate"});

  // Declining the yes/no question leaves the store as it is.
  host.Answer(ID_NO);
  window.OnRestore(FromUtf8(archive));
  EXPECT_EQ(host.messages.back().buttons, MB_BUTTONS_YES_NO);
  EXPECT_FALSE(store.DeviceExists(5));

  host.Answer(ID_YES);
  window.OnRestore(FromUtf8(archive));
  // rfind at position 0 checks that the text starts with this sentence; more may follow.
  EXPECT_EQ(host.Texts().back().rfind(u"The PC's data was restored from " + FromUtf8(archive), 0), 0u);
  EXPECT_TRUE(store.IsOpen());
  EXPECT_TRUE(store.DeviceExists(5));
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Gate", u"Hall"}));
  EXPECT_EQ(settingsReloads, 1);
}

TEST_F(MainWindowBackupTest, ADamagedArchiveLeavesTheStoreOpenAndAsItWas) {
  window.OnBackUp(FromUtf8(archive));
  // Truncating the archive to 2048 bytes makes it incomplete.
  std::filesystem::resize_file(archive, 2048);
  ASSERT_FALSE(store.DeleteDevice(5));
  window.OnRestore(FromUtf8(archive));
  EXPECT_EQ(host.messages.back().icon, MB_ICON_ERROR);
  EXPECT_NE(host.Texts().back().find(u"is not a complete backup"), std::u16string::npos);
  EXPECT_TRUE(store.IsOpen());
  // Reader 5 stays deleted and reader 2 stays, so nothing from the damaged archive reached the
  // store.
  EXPECT_FALSE(store.DeviceExists(5));
  EXPECT_TRUE(store.DeviceExists(2));
  EXPECT_EQ(settingsReloads, 0);

  // A cancelled file dialog does nothing at all.
  const size_t shown = host.messages.size();
  window.OnBackUp(u"");
  window.OnRestore(u"");
  EXPECT_EQ(host.messages.size(), shown);
}

TEST_F(MainWindowBackupTest, MenuTextsInBothLanguages) {
  EXPECT_EQ(window.menuBackUp, u"Back &Up...");
  EXPECT_EQ(window.menuRestore, u"&Restore...");
  ASSERT_TRUE(UseGerman());
  // The window's texts change only through ApplyTexts after the language switch.
  window.ApplyTexts();
  EXPECT_EQ(window.menuBackUp, u"&Sichern...");
  EXPECT_EQ(window.menuRestore, u"&Wiederherstellen...");
  EXPECT_EQ(window.backupFileFilter, u"Sicherungsarchive (*.tar)");
  // Switching back leaves English in place for the other tests, which expect English texts.
  ASSERT_TRUE(UseEnglish());
}

}  // namespace
