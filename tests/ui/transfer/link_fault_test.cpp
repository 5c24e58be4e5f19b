// A reader that goes away or talks nonsense in the middle of a transfer: the
// transfer ends with the link's error, the PC holds only whole users, and the
// next transfer works.
#include <gtest/gtest.h>

#include <future>

#include "protocol/result_text.h"
#include "transfer_fixture.h"

namespace {

class LinkFaultTest : public TransferTest {
 protected:
  static constexpr int USERS = 6;

  void StartReader() { StartBus({{.id = 7, .users = USERS}}); }

  // New reader 7 through the Connection Setting dialog; returns the log.
  std::string UploadNewReader() {
    setting.deviceId = u"7";
    dialog.OnFromDeviceToPc();
    EXPECT_TRUE(FinishWork());
    return LogUtf8();
  }

  // Every user the PC holds for reader 7 has all of the reader's templates.
  std::vector<uint32_t> CheckWholeUsers(const std::vector<SimUser>& readerUsers) {
    std::vector<uint32_t> held;
    for (const SimUser& user : readerUsers) {
      EnrollHeader header{};
      if (store.GetEnrollHeader(7, user.id, header) != STORE_OK) continue;
      held.push_back(user.id);
      for (uint8_t finger = 0; finger < 3; ++finger) {
        EXPECT_EQ(header.fingerFlags[finger], user.hasTemplate[finger] ? 1 : 0) << user.id;
        if (!user.hasTemplate[finger]) continue;
        FingerTemplate stored;
        EXPECT_EQ(store.GetTemplate(7, user.id, finger, stored), STORE_OK);
        EXPECT_EQ(std::memcmp(stored.bytes, user.templates[finger].data(), sizeof stored.bytes), 0) << user.id;
      }
    }
    return held;
  }

  // The users the PC now holds for reader 7, read again from the reader.
  void NextTransferWorks() {
    host.messages.clear();
    ClickSource(7);
    ASSERT_GT(dialog.userList.GetItemCount(), 0);
    SelectAllUsers();
    dialog.OnFromDeviceToPc();
    ASSERT_TRUE(FinishWork());
    EXPECT_TRUE(host.Texts().empty());
    EXPECT_EQ(LogUtf8().find("Failed"), std::string::npos) << LogUtf8();
    EXPECT_EQ(host.progress.back(), 100);
  }
};

TEST_F(LinkFaultTest, ANoisyOrSilentReaderEndsTheTransferWithTheLinksError) {
  const struct {
    const char* name;
    Fault fault;
  } cases[] = {
      {"bad checksum", Fault::BadChecksum().OnData()},
      {"length over 512", Fault::OversizeLength(600)},
      {"cut short", Fault::CutShort(100).OnData()},
      {"silent", Fault::Silent()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartReader();
    Open();
    host.messages.clear();
    // Read 5 is user 3's first finger.
    Reader().Script(CMD_READ_TEMPLATE, 5, c.fault);
    const std::string log = UploadNewReader();
    EXPECT_EQ(host.Texts(), std::vector<std::u16string>{GetResultText(RESULT_LINK_FAILURE)});
    EXPECT_EQ(log,
              "Uploading 1 user's 0 FP Data is successed.\r\nUploading 1 user's 1 FP Data is successed.\r\n"
              "Uploading 2 user's 0 FP Data is successed.\r\nUploading 2 user's 1 FP Data is successed.\r\n");
    EXPECT_EQ(CheckWholeUsers(Reader().Users()), (std::vector<uint32_t>{1, 2}));
    Reader().ClearScript();
    NextTransferWorks();
    store.DeleteDevice(7);
    store.DeleteDeviceEnrolls(7);
    bus.reset();
  }
}

TEST_F(LinkFaultTest, AReaderUnpluggedMidwayLeavesOnlyWholeUsers) {
  StartReader();
  const std::vector<SimUser> users = Reader().Users();
  std::promise<void> reached;
  Reader().SetCommandHook([&, calls = 0](const SimCommand& command) mutable {
    if (command.code == CMD_READ_TEMPLATE && ++calls == 5) reached.set_value();
  });
  Open();
  setting.deviceId = u"7";
  dialog.OnFromDeviceToPc();
  reached.get_future().wait();
  bus.reset();  // the pty goes away under the transfer
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(host.Texts(), std::vector<std::u16string>{GetResultText(RESULT_LINK_FAILURE)});
  const std::vector<uint32_t> held = CheckWholeUsers(users);
  EXPECT_GE(held.size(), 2u);
  EXPECT_LT(held.size(), static_cast<size_t>(USERS));

  StartReader();  // plugged in again
  NextTransferWorks();
}

}  // namespace
