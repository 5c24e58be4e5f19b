// The device password and device name dialogs of the transfer windows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "link/communication.h"
#include "platform/paths.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "reader-sim/reader_sim.h"
#include "support/language.h"
#include "support/temp_home.h"
#include "support/test_dialog_host.h"
#include "ui/devices/device_texts.h"
#include "ui/devices/input_dev_name_dlg.h"
#include "ui/devices/verify_dev_pass_dlg.h"
#include "ui/storable_text.h"
#include "ui/window_messages.h"

namespace {

using Texts = std::vector<std::u16string>;

// Drives the password dialog against a simulated reader on bus COM1, whose worker reports back
// through the host's queue of posted messages.
class VerifyDevPassDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseEnglish());
    ASSERT_TRUE(bus.Ok());
    SimReaderConfig config;
    config.id = 3;
    config.password = "secret";
    reader = &bus.AddReader(config);
    ASSERT_TRUE(bus.Start());
    ASSERT_EQ(connection.OpenLink(LINK_SERIAL, 0, 4, 3, false), LINK_OPEN);
    // The 0xEE fill lets a test tell whether the dialog ever wrote an accepted password into the
    // owner's buffer.
    std::memset(accepted, 0xEE, sizeof accepted);
    host.Open();
  }

  // OK, then the reader's answer as the window's thread receives it.
  bool Try(const std::u16string& typed) {
    // Returns whether the dialog ended. A refusal decided without the reader starts no worker, so
    // nothing is pumped.
    dialog.password = typed;
    dialog.OnOK();
    // While the worker asks the reader, the controls stay disabled until WM_USER_WORK_DONE is
    // delivered on this thread.
    if (dialog.WorkerRunning()) {
      EXPECT_FALSE(dialog.controlsEnabled);
      EXPECT_TRUE(host.PumpUntilMessage(WM_USER_WORK_DONE, 20000));
      EXPECT_TRUE(dialog.controlsEnabled);
    }
    return host.ended;
  }

  // Members are destroyed in reverse order: the host lets go of the dialog before the connection
  // and bus go away, and the language is put back last. Home comes before bus, so the COM1 mapping
  // lives in the test's own directories.
  ScopedLanguageRestore restoreLanguage;
  ScopedTempHome home;
  PtyBus bus{"COM1"};
  SimReader* reader = nullptr;
  CSerial serial;
  PacketBuffer buffer;
  SimReaderDiscovery noUsbReaders;
  CCommunication connection{serial, buffer, noUsbReaders};
  // The comparisons below expect this buffer to be 14 bytes.
  uint8_t accepted[DEVICE_PASSWORD_SIZE];
  CVerifyDevPassDlg dialog{connection, accepted};
  TestDialogHost host{dialog};
};

TEST_F(VerifyDevPassDlgTest, OpensWithItsCaptionAndPrompt) {
  EXPECT_EQ(dialog.caption, u"Verify Device Password Dialog");
  EXPECT_EQ(dialog.prompt, u"Please Input Device Password");
  EXPECT_EQ(dialog.okText, u"OK");
  EXPECT_EQ(dialog.cancelText, u"Cancel");
  EXPECT_FALSE(dialog.deviceIdVisible);
}

// Fifteen characters is one more than the buffer holds, so the prompt is shown again and the
// reader is never asked.
TEST_F(VerifyDevPassDlgTest, AFifteenCharacterPasswordIsRefusedBeforeTheReaderIsAsked) {
  EXPECT_FALSE(Try(u"123456789012345"));
  EXPECT_EQ(host.Texts(), Texts{u"Please Input Device Password"});
  EXPECT_EQ(reader->CallCount(CMD_VERIFY_DEVICE_PASSWORD), 0);
  EXPECT_EQ(accepted[0], 0xEE);
}

// Characters the password code page cannot hold get a refusal text of their own, separate from the
// length check.
TEST_F(VerifyDevPassDlgTest, APasswordOutsideTheCodePageIsRefusedBeforeTheReaderIsAsked) {
  EXPECT_FALSE(Try(u"\u043f\u0430\u0440\u043e\u043b\u044c"));
  EXPECT_EQ(host.Texts(), Texts{LoadResString(IDS_PASSWORD_NOT_STORABLE)});
  EXPECT_EQ(reader->CallCount(CMD_VERIFY_DEVICE_PASSWORD), 0);
}

// Case matters, and an empty password is still sent: three verify calls in all, and only the two
// failures show a message.
TEST_F(VerifyDevPassDlgTest, AWrongPasswordCanBeRetriedUntilTheReaderAcceptsOne) {
  const std::u16string notCorrect = LoadResString(IDS_DEVICE_PASSWORD_NOT_CORRECT);
  ASSERT_EQ(notCorrect, u"Password is not correct.\r\nPlease Input Password Again.");
  EXPECT_FALSE(Try(u"Secret"));
  EXPECT_FALSE(Try(u""));
  EXPECT_EQ(host.Texts(), (Texts{notCorrect, notCorrect}));
  EXPECT_EQ(accepted[0], 0xEE);  // the owner keeps what it had

  EXPECT_TRUE(Try(u"secret"));
  EXPECT_EQ(host.endResult, IDOK_RESULT);
  EXPECT_EQ(host.messages.size(), 2u);
  // On success the dialog writes the password padded with zeros: six letters, then eight zero
  // bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(accepted), sizeof accepted),
            std::string("secret\0\0\0\0\0\0\0\0", 14));
  EXPECT_EQ(reader->CallCount(CMD_VERIFY_DEVICE_PASSWORD), 3);
}

// Fourteen characters fill the buffer exactly, leaving no room for a terminator.
TEST_F(VerifyDevPassDlgTest, AFourteenCharacterPasswordTravelsWhole) {
  reader->SetPassword("ABCDEFGHIJKLMN");
  EXPECT_TRUE(Try(u"ABCDEFGHIJKLMN"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(accepted), sizeof accepted), "ABCDEFGHIJKLMN");
}

TEST_F(VerifyDevPassDlgTest, TheReaderIsAskedOnTheWorkerAndCancelDropsItsAnswer) {
  // The reader answers only once the test lets it, after OK has returned.
  std::promise<void> asked, release;
  std::shared_future<void> released = release.get_future().share();
  // The hook holds back only the first verify command, so Cancel arrives while the worker is still
  // waiting. The 30-second limit stops the simulated reader from hanging if the test fails.
  reader->SetCommandHook([&asked, released, seen = false](const SimCommand& command) mutable {
    if (command.code != CMD_VERIFY_DEVICE_PASSWORD || seen) return;
    seen = true;
    asked.set_value();
    released.wait_for(std::chrono::seconds(30));
  });
  dialog.password = u"secret";
  dialog.OnOK();
  ASSERT_TRUE(dialog.WorkerRunning());
  ASSERT_EQ(asked.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  dialog.OnCancel();  // while the reader still has to answer
  EXPECT_EQ(host.endResult, IDCANCEL_RESULT);
  release.set_value();
  // After Cancel no WM_USER_WORK_DONE is delivered, so the 500 ms wait is expected to time out.
  EXPECT_FALSE(host.PumpUntilMessage(WM_USER_WORK_DONE, 500));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(accepted[0], 0xEE);  // the right password, but nobody asked for it any more
}

TEST_F(VerifyDevPassDlgTest, CancelLeavesTheOwnerAlone) {
  EXPECT_FALSE(Try(u"wrong"));
  dialog.OnCancel();
  EXPECT_TRUE(host.ended);
  EXPECT_EQ(host.endResult, IDCANCEL_RESULT);
  EXPECT_EQ(accepted[0], 0xEE);
}

// Checks names against a record store in the test's data directory, seeded with a device named
// Door.
class InputDevNameDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseEnglish());
    ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
    DeviceRecord door{};
    SetNameField(door.name, u"Door");
    door.deviceInfo.deviceId = 1;
    ASSERT_FALSE(store.PutDevice(1, door));
    host.Open();
  }

  ScopedLanguageRestore restoreLanguage;
  ScopedTempHome home;
  CRecordStore store;
  std::u16string newDeviceName = u"unchanged";
  // The dialog shows id 42 and writes newDeviceName only when OK succeeds; "unchanged" shows it
  // was left alone.
  CInputDevNameDlg dialog{store, 42, newDeviceName};
  TestDialogHost host{dialog};
};

TEST_F(InputDevNameDlgTest, ShowsTheConnectedIdAndItsTexts) {
  EXPECT_EQ(dialog.caption, u"Device Name Input Dialog");
  EXPECT_EQ(dialog.idLabel, u"Connected Device ID is ");
  EXPECT_EQ(dialog.deviceIdText, u"42");
  EXPECT_EQ(dialog.prompt, u"Please Input Device Name.");
}

TEST_F(InputDevNameDlgTest, RefusesWhatCannotBeRegisteredAndStaysOpen) {
  // Thirty-two characters is one more than the 31 that are accepted below. A CR LF pair and a lone
  // high surrogate both count as unstorable.
  struct Case {
    std::u16string name;
    std::u16string refusal;
  } cases[] = {
      {u"", u"Please Input Device Name"},  // no full stop, unlike the prompt
      {u"Door", u"Device Name is already exist."},
      {std::u16string(32, u'x'), LoadResString(IDS_DEVICE_NAME_TOO_LONG)},
      {u"Front\r\ndoor", LoadResString(IDS_NAME_NOT_STORABLE)},
      {std::u16string{u'D', char16_t(0xD800)}, LoadResString(IDS_NAME_NOT_STORABLE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    host.messages.clear();
    dialog.name = c.name;
    dialog.OnOK();
    EXPECT_EQ(host.Texts(), Texts{c.refusal});
    EXPECT_FALSE(host.ended);
    EXPECT_EQ(newDeviceName, u"unchanged");
  }
}

// Duplicates are matched with case: "door" passes although "Door" is registered.
TEST_F(InputDevNameDlgTest, ANameDifferingOnlyInCaseIsAccepted) {
  dialog.name = u"door";
  dialog.OnOK();
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.endResult, IDOK_RESULT);
  EXPECT_EQ(newDeviceName, u"door");
  EXPECT_FALSE(store.DeviceNameExists(u"door"));  // the dialog itself stores nothing
}

TEST_F(InputDevNameDlgTest, ThirtyOneCharactersFitAndCancelKeepsTheOwnersName) {
  dialog.name = std::u16string(31, u'x');
  dialog.OnCancel();
  EXPECT_EQ(host.endResult, IDCANCEL_RESULT);
  EXPECT_EQ(newDeviceName, u"unchanged");

  // The same dialog accepts OK after Cancel, and endResult holds the most recent end.
  dialog.OnOK();
  EXPECT_EQ(host.endResult, IDOK_RESULT);
  EXPECT_EQ(newDeviceName, std::u16string(31, u'x'));
}

}  // namespace
