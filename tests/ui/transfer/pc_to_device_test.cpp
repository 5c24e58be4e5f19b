// "From PC To Device": the selected users of the source device written to
// the checked readers, or to one connected through the Connection Setting
// dialog.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "protocol/result_text.h"
#include "store/record_layouts.h"
#include "support/raw_record.h"
#include "transfer_fixture.h"

namespace {

using testing::HasSubstr;

// Binary mode keeps the bytes as stored, so two reads can be compared exactly; a file that cannot
// be opened gives an empty string.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PcToDeviceTest : public TransferTest {};

TEST_F(PcToDeviceTest, AnUnreachableTargetIsOneFailLineAndTheNextIsServed) {
  StartBus({{.id = 3, .password = "1234"}});
  Register(1, u"Source");
  Register(2, u"Gone");
  Register(3, u"Hall");
  AddSourceUser(5, {0});
  OpenOnSource();
  // Device 2 is registered on the PC, but no reader on the bus answers to that id, so its connect
  // fails and the worker moves on to device 3.
  CheckTarget(2);
  CheckTarget(3);
  dialog.OnFromPcToDevice();
  // While the worker runs, the button reads Cancel; once the work is done it shows its own caption
  // again.
  EXPECT_EQ(dialog.fromPcToDeviceText, u"Cancel");
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(LogUtf8(),
            "Connecting 2 Device... : Fail\r\n"
            "Connecting 3 Device... : Success\r\n"
            "Downloading 5 user's Card ID is successed.\r\n"
            "Downloading 5 user's 0 FP Data is successed.\r\n");
  EXPECT_EQ(host.progress.back(), 100);
  EXPECT_TRUE(host.Texts().empty());
  EXPECT_EQ(dialog.fromPcToDeviceText, u"From PC To Device");
  // AddSourceUser gave user 5 card 100 + 5 = 105 and filled finger 0's template with 5 * 16 + 0 =
  // 80.
  const SimUser written = Reader().User(5).value();
  EXPECT_EQ(written.card, 105u);
  EXPECT_TRUE(written.hasTemplate[0]);
  EXPECT_EQ(written.templates[0][0], 5 * 16);
}

TEST_F(PcToDeviceTest, ARegisteredTargetRecordsCardFingersAndLevelZero) {
  StartBus({{.id = 3, .password = "1234"}});
  Register(1, u"Source");
  Register(3, u"Hall");
  AddSourceUser(5, {0, 1});
  // User 6 has no card, so no Card ID line is logged for it; only its finger 1 line appears.
  AddSourceUser(6, {1}, true);
  OpenOnSource();
  CheckTarget(3);
  dialog.OnFromPcToDevice();
  ASSERT_TRUE(FinishWork());
  EXPECT_THAT(LogUtf8(), HasSubstr("Downloading 5 user's 1 FP Data is successed.\r\n"
                                   "Downloading 6 user's 1 FP Data is successed.\r\n"))
      << "a user without card and with finger 1 only is one line";
  // Target 3 is registered, so the PC stores its own copy of what was written under device 3: the
  // card, level 0 and one flag per written finger.
  EnrollHeader header{};
  ASSERT_EQ(store.GetEnrollHeader(3, 5, header), STORE_OK);
  EXPECT_EQ(header.cardId, 105u);
  EXPECT_EQ(header.level, 0);
  EXPECT_EQ(header.fingerFlags[0], 1);
  EXPECT_EQ(header.fingerFlags[1], 1);
  FingerTemplate stored;
  ASSERT_EQ(store.GetTemplate(3, 5, 1, stored), STORE_OK);
  // Finger 1 of user 5 was filled with 5 * 16 + 1 = 81.
  EXPECT_EQ(stored.bytes[0], 5 * 16 + 1);
  ASSERT_EQ(store.GetEnrollHeader(3, 6, header), STORE_OK);
  EXPECT_EQ(header.cardId, 0u);
}

// Both targets are checked, and the first reader answers with the error code `full`. The test
// expects the whole transfer to end with that code's message, and the second reader to receive no
// command at all.
TEST_F(PcToDeviceTest, AFullTargetEndsEverythingWithItsMessage) {
  for (uint16_t full : {134, 135}) {
    SCOPED_TRACE(full);
    StartBus({{.id = 3, .password = "1234"}, {.id = 4, .password = "1234"}});
    Reader(0).ScriptError(full == 134 ? CMD_WRITE_CARD : CMD_WRITE_TEMPLATE, 1, full);
    Register(1, u"Source");
    Register(3, u"Hall");
    Register(4, u"Yard");
    AddSourceUser(5, {0});
    AddSourceUser(6, {0});
    OpenOnSource();
    CheckTarget(3);
    CheckTarget(4);
    host.messages.clear();
    dialog.OnFromPcToDevice();
    ASSERT_TRUE(FinishWork());
    EXPECT_EQ(host.Texts(), std::vector<std::u16string>{GetResultText(full)});
    EXPECT_EQ(Reader(1).CommandLog().size(), 0u) << "the next target is never contacted";
    // User 5 needs a card write and then a template write. With 134 the card write fails, so the
    // count is 1. With 135 the card write succeeds and the template write fails, so the count is
    // 2.
    EXPECT_EQ(Reader(0).CallCount(CMD_WRITE_CARD) + Reader(0).CallCount(CMD_WRITE_TEMPLATE), full == 134 ? 1 : 2);
    // The enrollments of both devices and the bus are dropped, so the next pass starts from the
    // same state.
    store.DeleteDeviceEnrolls(1);
    store.DeleteDeviceEnrolls(3);
    bus.reset();
  }
}

TEST_F(PcToDeviceTest, ProgressCountsUsersTimesTargets) {
  StartBus({{.id = 3, .password = "1234"}, {.id = 4, .password = "1234"}});
  Register(1, u"Source");
  Register(3, u"Hall");
  Register(4, u"Yard");
  for (uint32_t user : {5u, 6u, 7u}) AddSourceUser(user, {0}, true);
  OpenOnSource();
  CheckTarget(3);
  CheckTarget(4);
  dialog.OnFromPcToDevice();
  ASSERT_TRUE(FinishWork());
  // Three users times two targets gives six steps, shown truncated: 100 * 1 / 6 = 16, 100 * 4 / 6
  // = 66. The leading 1 is shown before the first step. TransferHost records only changes, so a
  // repeated position appears once.
  EXPECT_EQ(host.progress, (std::vector<int>{1, 16, 33, 50, 66, 83, 100}));
}

TEST_F(PcToDeviceTest, AFlagWithoutItsTemplateIsNotWrittenButLogged) {
  StartBus({{.id = 3, .password = "1234"}});
  Register(1, u"Source");
  Register(3, u"Hall");
  // The store is closed while the record file is written directly, and opened again afterwards so
  // that it reads the new record.
  store.Close();
  // The record sets the flags of fingers 0 and 1 but carries a template only for finger 0.
  ASSERT_TRUE(PutRawRecord(DataDirectory() + "EnrollData.db", RawEnrollKey(1, 5),
                           RawEnrollValue(1, 5, 0, {1, 1, 0}, {{0, 0x42}})));
  ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
  OpenOnSource();
  CheckTarget(3);
  dialog.OnFromPcToDevice();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(LogUtf8(),
            "Connecting 3 Device... : Success\r\n"
            "Downloading 5 user's 0 FP Data is successed.\r\n"
            "5 user's 1 FP Data is missing on the PC; skipped.\r\n");
  // Only finger 0 reaches the reader; finger 1 gets a log line instead of a write.
  EXPECT_EQ(Reader().CallCount(CMD_WRITE_TEMPLATE), 1);
  EXPECT_FALSE(Reader().User(5).value().hasTemplate[1]);
}

TEST_F(PcToDeviceTest, AnUnregisteredReaderChangesNothingOnThePc) {
  StartBus({{.id = 9}});
  Register(1, u"Source");
  AddSourceUser(5, {0, 1});
  OpenOnSource();
  const std::string enrollFile = DataDirectory() + "EnrollData.db";
  // The file is read while the store is closed, so that the before and after bytes are both what
  // is on disk.
  store.Close();
  const std::string before = ReadWholeFile(enrollFile);
  ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);

  // With no target checked, the Connection Setting dialog is run with device 9, and the fixture
  // presses OK in it.
  setting.deviceId = u"9";
  dialog.OnFromPcToDevice();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(LogUtf8(),
            "Downloading 5 user's Card ID is successed.\r\n"
            "Downloading 5 user's 0 FP Data is successed.\r\n"
            "Downloading 5 user's 1 FP Data is successed.\r\n");
  EXPECT_EQ(Reader().User(5).value().card, 105u);
  store.Close();
  EXPECT_EQ(ReadWholeFile(enrollFile), before);
  EXPECT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
}

TEST_F(PcToDeviceTest, ANewTransfersLogHoldsNothingOfTheLastOne) {
  StartBus({{.id = 3, .password = "1234"}});
  Register(1, u"Source");
  Register(3, u"Hall");
  AddSourceUser(5, {0}, true);
  OpenOnSource();
  CheckTarget(3);
  // The false leaves this text pending, not yet in the field; the transfer must clear it together
  // with what is already shown.
  dialog.log.AddText(u"left over from before\r\n", false);  // not yet written
  dialog.OnFromPcToDevice();
  ASSERT_TRUE(FinishWork());
  const std::string first = LogUtf8();
  dialog.OnFromPcToDevice();
  ASSERT_TRUE(FinishWork());
  // The second run's log equals the first, so each transfer starts from an empty log.
  EXPECT_EQ(LogUtf8(), first);
  EXPECT_EQ(first, "Connecting 3 Device... : Success\r\nDownloading 5 user's 0 FP Data is successed.\r\n");
}

TEST_F(PcToDeviceTest, ChecksBeforeAnything) {
  Register(1, u"Source");
  Open();
  // Three refusals in a row: no source selected, then a source with no users, then users present
  // but none selected.
  dialog.OnFromPcToDevice();
  ClickSource(1);
  dialog.OnFromPcToDevice();
  AddSourceUser(5, {0});
  // The click is repeated so the user list is reloaded with the user just added.
  ClickSource(1);
  dialog.OnFromPcToDevice();
  EXPECT_EQ(host.Texts(), (std::vector<std::u16string>{u"Please Select Device to be Downloaded",
                                                      u"No Items in User List",
                                                      u"Please Select User to Upload Data From Device To PC"}));
  // No target checked: the Connection Setting dialog, whose Cancel starts nothing.
  SelectAllUsers();
  int connectDialogs = 0;
  // Each child dialog is answered with Cancel, and the count tells how many were Connection
  // Setting dialogs.
  host.childHandler = [&](CDialog& child) {
    connectDialogs += dynamic_cast<CUploadSettingDlg*>(&child) != nullptr;
    return IDCANCEL_RESULT;
  };
  dialog.OnFromPcToDevice();
  EXPECT_EQ(connectDialogs, 1);
  EXPECT_FALSE(dialog.WorkerRunning());
}

}  // namespace
