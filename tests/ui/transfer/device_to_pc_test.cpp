// "From Device To PC": a new reader registered and copied whole, and the
// selected users of a registered reader read again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "protocol/result_text.h"
#include "transfer_fixture.h"
#include "ui/transfer/transfer_texts.h"

namespace {

using testing::HasSubstr;

// Compares the stored template with the simulated one byte for byte, over the size of the stored
// array.
bool SameTemplate(const FingerTemplate& stored, const SimTemplate& sent) {
  return std::memcmp(stored.bytes, sent.data(), sizeof stored.bytes) == 0;
}

// Adds only a new-reader helper; the dialog, store, bus, hosts and Connection Setting answers come
// from TransferTest.
class DeviceToPcTest : public TransferTest {
 protected:
  // A new reader with id 7 and password "1234" through the Connection
  // Setting dialog, named `deviceName`.
  void UploadNewReader() {
    // The Connection Setting answers are filled in before the click, because the dialog opened by
    // that click reads them.
    setting.deviceId = u"7";
    setting.password = u"1234";
    dialog.OnFromDeviceToPc();
  }
};

// The reader starts with three users, then user 2 is re-added with level bits set and user 40 is
// added with one template, giving four users. The new record must keep the link, port and
// password, the user count, and the reader's information block exactly. Each user's card, finger
// flags and templates are copied, and a name already on the PC stays. Progress starts at 1 and
// then rises one quarter per user.
TEST_F(DeviceToPcTest, ANewReaderIsRegisteredWhole) {
  StartBus({{.id = 7, .password = "1234", .users = 3}});
  SimUser user = Reader().User(2).value();
  user.level = {1, 0, 0};  // the reader reports level bits
  Reader().AddUser(user);
  Reader().AddUser(SimReader::MakeUser(40, 0, {1}));
  ASSERT_EQ(store.PutUserName(1, u"Ann"), STORE_OK);
  Open();

  UploadNewReader();
  EXPECT_EQ(dialog.fromDeviceToPcText, u"Cancel");
  ASSERT_TRUE(FinishWork());
  EXPECT_TRUE(host.Texts().empty()) << ToUtf8(host.Texts().front());
  EXPECT_EQ(passwordPrompts, 1);

  DeviceRecord record{};
  ASSERT_EQ(store.GetDevice(7, &record), STORE_OK);
  // The record is viewed as raw bytes so that fixed offsets can be checked; 64 and 65 hold
  // LINK_SERIAL and port 1.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  EXPECT_EQ(NameFieldText(record.name), u"Lobby");
  EXPECT_EQ(bytes[64], LINK_SERIAL);
  EXPECT_EQ(bytes[65], 1) << "COM1";
  EXPECT_EQ(std::string(record.password, 4), "1234");
  EXPECT_EQ(bytes[80], 4);
  EXPECT_EQ(record.userCount, 4);
  const SimInfoBlock info = Reader().DeviceInfo();
  EXPECT_EQ(std::memcmp(&record.deviceInfo, info.data(), info.size()), 0);

  for (const SimUser& sent : Reader().Users()) {
    SCOPED_TRACE(sent.id);
    EXPECT_TRUE(store.UserExists(sent.id));
    EnrollHeader header{};
    ASSERT_EQ(store.GetEnrollHeader(7, sent.id, header), STORE_OK);
    EXPECT_EQ(header.cardId, sent.card);
    for (uint8_t finger = 0; finger < 3; ++finger) {
      EXPECT_EQ(header.fingerFlags[finger], sent.hasTemplate[finger] ? 1 : 0);
      if (!sent.hasTemplate[finger]) continue;
      FingerTemplate stored;
      ASSERT_EQ(store.GetTemplate(7, sent.id, finger, stored), STORE_OK);
      EXPECT_TRUE(SameTemplate(stored, sent.templates[finger]));
    }
  }
  EnrollHeader second{};
  ASSERT_EQ(store.GetEnrollHeader(7, 2, second), STORE_OK);
  EXPECT_EQ(second.level, 0) << "the level of the last finger stored";
  UserRecord named{}, unnamed{};
  ASSERT_EQ(store.GetUser(1, named), STORE_OK);
  EXPECT_EQ(NameFieldText(named.name), u"Ann") << "a known user keeps the name";
  ASSERT_EQ(store.GetUser(40, unnamed), STORE_OK);
  EXPECT_EQ(NameFieldText(unnamed.name), u"");

  // The log has one CRLF-terminated line per stored finger, in reader order; user 40 has only
  // finger 1.
  EXPECT_EQ(LogUtf8(),
            "Uploading 1 user's 0 FP Data is successed.\r\nUploading 1 user's 1 FP Data is successed.\r\n"
            "Uploading 2 user's 0 FP Data is successed.\r\nUploading 2 user's 1 FP Data is successed.\r\n"
            "Uploading 3 user's 0 FP Data is successed.\r\nUploading 3 user's 1 FP Data is successed.\r\n"
            "Uploading 40 user's 1 FP Data is successed.\r\n");
  EXPECT_EQ(host.progress, (std::vector<int>{1, 25, 50, 75, 100}));
  EXPECT_EQ(dialog.sourceDeviceId, 7);
  // Afterwards the new reader is the source: it is listed once by id in the upload list and by
  // name in the download list, and the user list is empty.
  EXPECT_EQ(Column(dialog.uploadList, DEVICE_COL_ID), std::vector<std::u16string>{u"7"});
  EXPECT_EQ(Column(dialog.downloadList, DEVICE_COL_NAME), std::vector<std::u16string>{u"Lobby"});
  EXPECT_EQ(dialog.userList.GetItemCount(), 0);
  EXPECT_EQ(dialog.fromDeviceToPcText, u"From Device To PC");
  EXPECT_TRUE(dialog.controlsEnabled);
}

// A reader with no users is still registered and is followed by a single "User is empty" message.
// The password prompt never appears because the empty password is taken.
TEST_F(DeviceToPcTest, ANewReaderWithoutUsersIsRegisteredAndSaysSo) {
  StartBus({{.id = 7}});
  Open();
  setting.deviceId = u"7";
  dialog.OnFromDeviceToPc();
  ASSERT_TRUE(FinishWork());
  EXPECT_TRUE(store.DeviceExists(7));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, u"User is empty");
  EXPECT_EQ(host.messages[0].caption, u"Msg");
  EXPECT_EQ(passwordPrompts, 0) << "the empty password was taken";
}

// Each command fails with code 96 on its counted call. CMD_GET_DEVICE_INFO fails on call 2 because
// call 1 belongs to the Connection Setting dialog. Either way no reader is registered, and the
// command's result text is both shown and logged.
TEST_F(DeviceToPcTest, AFailedReadBeforeRegisteringEndsWithThatCommandsText) {
  for (uint16_t failing : {CMD_GET_ENROLL_COUNTS, CMD_GET_DEVICE_INFO}) {
    SCOPED_TRACE(failing);
    StartBus({{.id = 7, .users = 2}});
    // The Connection Setting dialog reads the information block once itself.
    Reader().ScriptError(failing, failing == CMD_GET_DEVICE_INFO ? 2 : 1, 96);
    Open();
    host.messages.clear();
    setting.deviceId = u"7";
    dialog.OnFromDeviceToPc();
    ASSERT_TRUE(FinishWork());
    EXPECT_FALSE(store.DeviceExists(7));
    EXPECT_EQ(host.Texts(), std::vector<std::u16string>{GetResultText(96)});
    EXPECT_EQ(Log(), GetResultText(96));
    // Dropping the bus lets the next iteration's StartBus build a fresh reader with fresh call
    // counts.
    bus.reset();
  }
}

// With the store closed, registration fails, so the run's only output is its own message, and no
// template is read.
TEST_F(DeviceToPcTest, ARegisterThatCannotBeWrittenEndsWithItsOwnMessage) {
  StartBus({{.id = 7, .users = 2}});
  Open();
  store.Close();  // every write fails from here on
  setting.deviceId = u"7";
  dialog.OnFromDeviceToPc();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(host.Texts(), std::vector<std::u16string>{u"Registering Device is Failed."});
  EXPECT_EQ(LogUtf8(), "Registering Device is Failed.\r\n");
  EXPECT_EQ(Reader().CallCount(CMD_READ_TEMPLATE), 0) << "no user is read for a reader that is not registered";
}

// With no reader selected and the name prompt answered empty, the click starts no work. The
// previous source, its user list and the store all stay as they were.
TEST_F(DeviceToPcTest, ACancelledNameLeavesSourceAndListAsTheyWere) {
  StartBus({{.id = 7, .users = 2}});
  Register(3, u"Door");
  ASSERT_EQ(store.AddEnrollUser(3, 11), STORE_OK);
  Open();
  ClickSource(3);
  dialog.uploadList.DeselectAll();
  deviceName.clear();
  setting.deviceId = u"7";
  dialog.OnFromDeviceToPc();
  EXPECT_FALSE(dialog.WorkerRunning());
  EXPECT_EQ(dialog.sourceDeviceId, 3);
  EXPECT_EQ(Column(dialog.userList, ENROLLED_COL_USER_ID), std::vector<std::u16string>{u"11"});
  EXPECT_FALSE(store.DeviceExists(7));
}

// User 2's info read fails on its second call, so user 2 is logged with the error text and left
// out of the store, while users 1 and 3 are stored. Progress goes 1, then 33 for one user of
// three, then 100.
TEST_F(DeviceToPcTest, AnUnreadableReaderUserIsLoggedAndSkipped) {
  StartBus({{.id = 7, .users = 3}});
  Reader().ScriptError(CMD_GET_USER_INFO, 2, 96);
  Open();
  setting.deviceId = u"7";
  dialog.OnFromDeviceToPc();
  ASSERT_TRUE(FinishWork());
  EXPECT_THAT(LogUtf8(), HasSubstr("Uploading 1 user's 1 FP Data is successed.\r\n"
                                   "Getting 2 user's Information is Failed, Error : " +
                                   ToUtf8(GetResultText(96)) +
                                   "\r\n"
                                   "Uploading 3 user's 0 FP Data is successed.\r\n"));
  EXPECT_FALSE(store.UserExists(2));
  EXPECT_TRUE(store.UserExists(3));
  EXPECT_EQ(host.progress, (std::vector<int>{1, 33, 100})) << "no step for the skipped user";
}

// For a registered source, the selected users are read again, and the templates already stored at
// finger 0 keep their 0x77 fill.
TEST_F(DeviceToPcTest, ReReadingUsersThePcHoldsKeepsTheirTemplates) {
  StartBus({{.id = 3, .password = "1234", .users = 2}});
  Register(3, u"Door");
  const FingerTemplate mine = [] {
    FingerTemplate t;
    std::memset(t.bytes, 0x77, sizeof t.bytes);
    return t;
  }();
  for (uint32_t user : {1u, 2u}) {
    ASSERT_EQ(store.AddEnrollUser(3, user), STORE_OK);
    ASSERT_EQ(store.AddTemplate(3, user, 0, 9, mine), STORE_OK);
  }
  Open();
  ClickSource(3);
  EXPECT_EQ(dialog.userGroupTitle, u"User List in Door");
  SelectAllUsers();
  dialog.OnFromDeviceToPc();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(LogUtf8(), "Uploading 1 user's 0 FP Data is successed.\r\nUploading 2 user's 0 FP Data is successed.\r\n");
  for (uint32_t user : {1u, 2u}) {
    FingerTemplate stored;
    ASSERT_EQ(store.GetTemplate(3, user, 0, stored), STORE_OK);
    EXPECT_EQ(std::memcmp(stored.bytes, mine.bytes, sizeof mine.bytes), 0);
  }
  EXPECT_EQ(host.progress.back(), 100);
}

// Deleting user 1's enrolment after the list is built makes the run log a skip for user 1 and
// still store user 2.
TEST_F(DeviceToPcTest, ASelectedUserWhoseRecordWentIsSkippedAndTheRestGoOn) {
  StartBus({{.id = 3, .password = "1234", .users = 2}});
  Register(3, u"Door");
  for (uint32_t user : {1u, 2u}) {
    ASSERT_EQ(store.AddEnrollUser(3, user), STORE_OK);
    ASSERT_EQ(store.AddTemplate(3, user, 1, 0, FingerTemplate{}), STORE_OK);
  }
  Open();
  ClickSource(3);
  SelectAllUsers();
  ASSERT_FALSE(store.DeleteEnroll(3, 1));  // gone after the list was built
  dialog.OnFromDeviceToPc();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(LogUtf8(),
            "1 user has no enrolment record on the PC any more; skipped.\r\n"
            "Uploading 2 user's 1 FP Data is successed.\r\n");
}

// The hook stalls the third template read until cancelRequested is set, so the cancel click
// arrives while the worker is busy. The second OnFromDeviceToPc returns only after the worker has
// stopped, with the button and controls restored. Pump then delivers the posted log, which ends
// after user 3 with the cancel notice and shows no message box.
TEST_F(DeviceToPcTest, CancelStopsAtTheNextUserAndRestoresTheButton) {
  StartBus({{.id = 3, .password = "1234", .users = 20}});
  Register(3, u"Door");
  for (uint32_t user = 1; user <= 20; ++user) {
    ASSERT_EQ(store.AddEnrollUser(3, user), STORE_OK);
    ASSERT_EQ(store.AddTemplate(3, user, 0, 0, FingerTemplate{}), STORE_OK);
  }
  // The reader holds its third template read until the operator has pressed Cancel.
  std::promise<void> reached;
  // calls lives in the mutable lambda, so its count persists from one command to the next.
  Reader().SetCommandHook([&, calls = 0](const SimCommand& command) mutable {
    if (command.code != CMD_READ_TEMPLATE || ++calls != 3) return;
    reached.set_value();
    while (!dialog.cancelRequested.load()) std::this_thread::yield();
  });
  Open();
  ClickSource(3);
  SelectAllUsers();
  dialog.OnFromDeviceToPc();
  // While the worker runs, the source button reads Cancel and stays enabled, and the
  // opposite-direction button is disabled.
  ASSERT_EQ(dialog.fromDeviceToPcText, u"Cancel");
  EXPECT_TRUE(dialog.fromDeviceToPcEnabled);
  EXPECT_FALSE(dialog.fromPcToDeviceEnabled);
  reached.get_future().wait();
  dialog.OnFromDeviceToPc();
  EXPECT_FALSE(dialog.WorkerRunning());
  EXPECT_EQ(dialog.fromDeviceToPcText, u"From Device To PC");
  EXPECT_TRUE(dialog.controlsEnabled);
  host.Pump();
  EXPECT_EQ(LogUtf8(),
            "Uploading 1 user's 0 FP Data is successed.\r\nUploading 2 user's 0 FP Data is successed.\r\n"
            "Uploading 3 user's 0 FP Data is successed.\r\nOperation is Canceled\r\n");
  EXPECT_TRUE(host.Texts().empty());
}

// Users appear in the order the store yields them, here 256 before 1, numbered from 0. A user with
// no card shows an empty card cell.
TEST_F(DeviceToPcTest, UsersAreListedInStoreOrderNumberedFromZero) {
  Register(3, u"Door");
  ASSERT_EQ(store.AddEnrollUser(3, 1), STORE_OK);
  ASSERT_EQ(store.AddEnrollUser(3, 256), STORE_OK);
  ASSERT_EQ(store.SetEnrollCard(3, 1, 4711), STORE_OK);
  Open();
  ClickSource(3);
  EXPECT_EQ(Column(dialog.userList, ENROLLED_COL_USER_ID), (std::vector<std::u16string>{u"256", u"1"}));
  EXPECT_EQ(Column(dialog.userList, ENROLLED_COL_NO), (std::vector<std::u16string>{u"0", u"1"}));
  EXPECT_EQ(Column(dialog.userList, ENROLLED_COL_CARD_ID), (std::vector<std::u16string>{u"", u"4711"}));
}

// A registered source with no user selected shows the selection prompt and starts no worker.
TEST_F(DeviceToPcTest, ChecksBeforeAnything) {
  Register(3, u"Door");
  Open();
  ClickSource(3);
  dialog.OnFromDeviceToPc();
  EXPECT_EQ(host.Texts(), std::vector<std::u16string>{u"Please Select User to Upload Data From Device To PC"});
  EXPECT_FALSE(dialog.WorkerRunning());
}

}  // namespace
