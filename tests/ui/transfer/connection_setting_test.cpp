// The Connection Setting dialog: its checks in order, the password prompt
// only for a reader that wants one, and what it hands its owner.
#include <gtest/gtest.h>

#include "transfer_fixture.h"

namespace {

class ConnectionSettingTest : public TransferTest {
 protected:
  // Runs the dialog once with `setting`; its result and the owner's members.
  int Connect() {
    newId = -1;
    std::memset(newPassword, 0xCC, sizeof newPassword);
    CUploadSettingDlg connect(store, connection, newId, newPassword);
    return RunSetting(connect);
  }
  int newId = -1;
  uint8_t newPassword[DEVICE_PASSWORD_SIZE];
};

TEST_F(ConnectionSettingTest, OpensWithTheFirstEntries) {
  int id = 0;
  uint8_t password[DEVICE_PASSWORD_SIZE];
  CUploadSettingDlg connect(store, connection, id, password);
  TestDialogHost settingHost(connect);
  settingHost.Open();
  EXPECT_EQ(connect.caption, u"Connection Setting Dialog");
  EXPECT_EQ(connect.linkModes, (std::vector<std::u16string>{u"RS232/RS485", u"USB"}));
  EXPECT_EQ(connect.comPorts.size(), 8u);
  EXPECT_EQ(connect.baudRates.back(), u"115200");
  EXPECT_EQ(connect.linkMode + connect.comPort + connect.baudRate, 0);
  EXPECT_TRUE(connect.deviceIdText.empty());
}

TEST_F(ConnectionSettingTest, RefusedIdsOpenNoLink) {
  StartBus({{.id = 12}});
  Register(5, u"Door");
  const struct {
    std::u16string id;
    const char* message;
  } cases[] = {
      {u"", "Please Input Correct Device ID"},
      {u"0", "Please Input Correct Device ID"},
      {u"300", "Please Input Correct Device ID"},
      {u"x1", "Please Input Correct Device ID"},
      {u"99999999999", "Please Input Correct Device ID"},
      {u"5", "Device is already exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.id));
    setting.deviceId = c.id;
    EXPECT_EQ(Connect(), IDCANCEL_RESULT);
    EXPECT_EQ(settingMessages, std::vector<std::u16string>{U(c.message)});
  }
  EXPECT_TRUE(Reader().CommandLog().empty());
  // Leading digits count: "12abc" is reader 12.
  setting.deviceId = u"12abc";
  EXPECT_EQ(Connect(), IDOK_RESULT);
  EXPECT_EQ(newId, 12);
}

TEST_F(ConnectionSettingTest, AReaderWithAnotherIdOrNoneIsRefused) {
  StartBus({{.id = 12}});
  // Nobody on the bus answers id 20.
  setting.deviceId = u"20";
  EXPECT_EQ(Connect(), IDCANCEL_RESULT);
  EXPECT_EQ(settingMessages, std::vector<std::u16string>{u"Please check connection with the device."});

  // A USB reader answers whatever id a packet carries, and reports its own.
  usbReaders.AddReader("sr0", {.id = 4});
  setting.deviceId = u"5";
  setting.linkMode = LINK_USB;
  EXPECT_EQ(Connect(), IDCANCEL_RESULT);
  EXPECT_EQ(settingMessages, std::vector<std::u16string>{u"Please check connection with the device."});
  EXPECT_EQ(newId, -1);
}

TEST_F(ConnectionSettingTest, ThePasswordPromptComesOnlyWhenTheReaderWantsOne) {
  StartBus({{.id = 7, .password = "secret"}, {.id = 8}, {.id = 9, .password = "x"}});
  Reader(2).Script(CMD_VERIFY_DEVICE_PASSWORD, 1, Fault::Error(116));

  setting.deviceId = u"7";
  setting.password = u"secret";
  ASSERT_EQ(Connect(), IDOK_RESULT);
  EXPECT_EQ(passwordPrompts, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(newPassword), 6), "secret");

  // The next reader takes the empty password: none of "secret" may stay.
  setting.deviceId = u"8";
  ASSERT_EQ(Connect(), IDOK_RESULT);
  EXPECT_EQ(passwordPrompts, 1);
  EXPECT_EQ(std::vector<uint8_t>(newPassword, newPassword + 14), std::vector<uint8_t>(14, 0));

  // 116 counts as "no password".
  setting.deviceId = u"9";
  ASSERT_EQ(Connect(), IDOK_RESULT);
  EXPECT_EQ(passwordPrompts, 1);
  EXPECT_EQ(newId, 9);

  // A cancelled prompt keeps the dialog open and hands nothing over.
  setting.deviceId = u"7";
  setting.password.clear();
  EXPECT_EQ(Connect(), IDCANCEL_RESULT);
  EXPECT_EQ(passwordPrompts, 2);
  EXPECT_TRUE(settingMessages.empty());
  EXPECT_EQ(newId, -1);
}

TEST_F(ConnectionSettingTest, UsbIgnoresPortAndRate) {
  usbReaders.AddReader("sr0", {.id = 4});
  setting.deviceId = u"4";
  setting.linkMode = LINK_USB;
  setting.comPort = 5;
  setting.baudRate = 2;
  ASSERT_EQ(Connect(), IDOK_RESULT) << (settingMessages.empty() ? "" : ToUtf8(settingMessages[0]));
  EXPECT_TRUE(connection.UsbOpen());
  EXPECT_EQ(connection.LinkMode(), LINK_USB);
}

}  // namespace
