// "Verify after writing": every template a download writes is read back from
// the reader and compared; one that differs, or whose read is refused, is
// logged and counted and not recorded as held by the target.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "protocol/result_text.h"
#include "transfer_fixture.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// Each test here builds its run through PrepareDownload or its own setup, and then checks the log
// text, the messages the host shows and what the store records for the target.
class VerifyAfterWriteTest : public TransferTest {
 protected:
  // Target 3 on the bus (storing user `flipUser`'s templates changed), and on
  // the PC user 5 with card and fingers 0 and 1, user 6 with finger 0 only.
  void PrepareDownload(uint32_t flipUser) {
    // A flipUser of 0 leaves every written template intact, because the reader refuses a template
    // write for user id 0 before the flip is applied; the sound-reader cases rely on this.
    StartBus({{.id = 3, .password = "1234", .flipUser = flipUser}});
    Register(1, u"Source");
    Register(3, u"Hall");
    AddSourceUser(5, {0, 1});
    AddSourceUser(6, {0}, true);
    OpenOnSource();
    CheckTarget(3);
  }
  // True only when the store returns STORE_OK and the first byte equals user * 16 + finger. For
  // example, user 5 finger 1 must start with 81 (0x51), so a template that was never recorded
  // fails the first check.
  bool TargetHolds(uint32_t user, uint8_t finger) {
    FingerTemplate stored;
    return store.GetTemplate(3, user, finger, stored) == STORE_OK &&
           stored.bytes[0] == static_cast<uint8_t>(user * 16 + finger);
  }
};

// With flipUser 5, both of user 5's templates read back changed and user 6's template reads back
// the same, so the count is 3 verified with 2 mismatched.
TEST_F(VerifyAfterWriteTest, AReaderThatStoresOtherBytesIsReportedPerUserAndFinger) {
  PrepareDownload(5);
  dialog.verifyAfterWrite = true;
  dialog.OnFromPcToDevice();
  ASSERT_TRUE(FinishWork());
  // A Verifying line follows only a template that failed its read-back. A template that matched,
  // like user 6's finger 0, adds nothing after its Downloading line.
  EXPECT_EQ(LogUtf8(),
            "Connecting 3 Device... : Success\r\n"
            "Downloading 5 user's Card ID is successed.\r\n"
            "Downloading 5 user's 0 FP Data is successed.\r\n"
            "Verifying 5 user's 0 FP Data is Failed.  The reader holds other data than was written.\r\n"
            "Downloading 5 user's 1 FP Data is successed.\r\n"
            "Verifying 5 user's 1 FP Data is Failed.  The reader holds other data than was written.\r\n"
            "Downloading 6 user's 0 FP Data is successed.\r\n"
            "Verified after writing: 3 FP Data, of which 2 did not read back the same.\r\n");
  EXPECT_EQ(host.Texts(), std::vector<std::u16string>{u"2 FP Data did not read back the same after writing. "
                                                      u"The log names the users and fingers."});
  // After the run the button caption is back to its idle text.
  EXPECT_EQ(dialog.fromPcToDeviceText, u"From PC To Device");

  EnrollHeader header{};
  ASSERT_EQ(store.GetEnrollHeader(3, 5, header), STORE_OK) << "the card went through";
  EXPECT_EQ(header.cardId, 105u);
  // The card is recorded while both finger flags stay 0, so a mismatch withholds only the
  // template, not the user's other data.
  EXPECT_EQ(header.fingerFlags[0], 0) << "a template that read back different is not held";
  EXPECT_EQ(header.fingerFlags[1], 0);
  EXPECT_FALSE(TargetHolds(5, 0));
  EXPECT_TRUE(TargetHolds(6, 0));
}

// The reader (faulty or not) against the box: read-backs, the count line, the
// closing message and what the PC records.
TEST_F(VerifyAfterWriteTest, TheBoxDecidesOnTheReadBackAndOnlyADifferenceStopsTheRecord) {
  // readBacks is the expected number of ReadTemplate calls: one for each of the three written
  // templates (5/0, 5/1, 6/0) when verifying, and none otherwise.
  const struct {
    const char* name;
    uint32_t flipUser;
    bool verify;
    int readBacks;
    const char* countLine;  // nullptr: none
    bool user5Held;
  } cases[] = {
      {"faulty reader, verified", 5, true, 3, "of which 2 did not", false},
      {"sound reader, verified", 0, true, 3, "Verified after writing: 3 FP Data, of which 0 did not", true},
      // Unverified, the PC takes the reader's word for it.
      {"faulty reader, not verified", 5, false, 0, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrepareDownload(c.flipUser);
    // Clears the previous case's messages, so the size check below counts only this run.
    host.messages.clear();
    dialog.verifyAfterWrite = c.verify;
    dialog.OnFromPcToDevice();
    ASSERT_TRUE(FinishWork());
    EXPECT_EQ(Reader().CallCount(CMD_READ_TEMPLATE), c.readBacks);
    // With no count line expected, nothing in the log may contain "Verif", which covers both the
    // per-finger line and the closing count.
    if (c.countLine)
      EXPECT_THAT(LogUtf8(), HasSubstr(c.countLine));
    else
      EXPECT_THAT(LogUtf8(), Not(HasSubstr("Verif")));
    // A closing message appears only when the reader alters bytes and verification is on.
    EXPECT_EQ(host.Texts().size(), c.flipUser && c.verify ? 1u : 0u);
    EXPECT_EQ(TargetHolds(5, 0), c.user5Held);
    EXPECT_EQ(TargetHolds(5, 1), c.user5Held);
    EXPECT_TRUE(TargetHolds(6, 0));
    // Clears both devices' records and drops the bus, so the next case starts from an empty store
    // and a new reader.
    store.DeleteDeviceEnrolls(1);
    store.DeleteDeviceEnrolls(3);
    bus.reset();
  }
}

TEST_F(VerifyAfterWriteTest, ARefusedReadBackCountsAsNotVerified) {
  PrepareDownload(0);
  // The second read-back in write order is user 5's finger 1, so that is the read that gets error
  // 130.
  Reader().ScriptError(CMD_READ_TEMPLATE, 2, 130);
  dialog.verifyAfterWrite = true;
  dialog.OnFromPcToDevice();
  ASSERT_TRUE(FinishWork());
  EXPECT_THAT(LogUtf8(), HasSubstr("Downloading 5 user's 1 FP Data is successed.\r\n"
                                   "Verifying 5 user's 1 FP Data is Failed.  Error : " +
                                   ToUtf8(GetResultText(130)) + "\r\n"
                                   "Downloading 6 user's 0 FP Data is successed.\r\n"));
  // The refused read-back is counted as one mismatch out of the three.
  EXPECT_THAT(LogUtf8(), HasSubstr("3 FP Data, of which 1 did not"));
  EXPECT_EQ(host.Texts().size(), 1u) << "the refusal is not the run's result, only its mismatch";
  EXPECT_TRUE(TargetHolds(5, 0));
  // Only the finger whose read-back was refused goes unrecorded; user 5's finger 0 verified and
  // stays held.
  EXPECT_FALSE(TargetHolds(5, 1));
}

TEST_F(VerifyAfterWriteTest, ADamagedReadBackEndsTheRunAsALostLinkWithNothingUnverifiedRecorded) {
  PrepareDownload(0);
  // The first read-back's data packet arrives with a bad checksum, which ends the link before any
  // template has been verified.
  Reader().Script(CMD_READ_TEMPLATE, 1, Fault::BadChecksum().OnData());
  dialog.verifyAfterWrite = true;
  dialog.OnFromPcToDevice();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(host.Texts(), std::vector<std::u16string>{GetResultText(RESULT_LINK_FAILURE)});
  EXPECT_THAT(LogUtf8(), HasSubstr("Verified after writing: 0 FP Data, of which 0 did not"));
  // Only the first template was written, because the run stops at the failed read-back.
  EXPECT_EQ(Reader().CallCount(CMD_WRITE_TEMPLATE), 1) << "nothing is written after the lost link";
  EXPECT_FALSE(TargetHolds(5, 0));
}

// veyractl runs the same job without the dialog and reads the count itself.
TEST_F(VerifyAfterWriteTest, AJobToAConnectedReaderCountsItsMismatches) {
  // Reader 9 alters user 6's templates, so all three of that user's fingers should mismatch.
  StartBus({{.id = 9, .flipUser = 6}});
  Register(1, u"Source");
  AddSourceUser(5, {0, 1});
  AddSourceUser(6, {0, 1, 2}, true);
  ASSERT_EQ(connection.OpenLink(LINK_SERIAL, 0, 4, 9, false), LINK_OPEN);
  // Collects the log lines into one string, ignores progress and never asks to cancel.
  struct : ITransferReport {
    std::u16string text;
    void Log(const std::u16string& line) override { text += line; }
    void Progress(int) override {}
    bool CancelRequested() override { return false; }
  } report;
  TransferJob job;
  job.operation = OP_DOWNLOAD_NEW_DEVICE;
  job.sourceDeviceId = 1;
  job.selectedUserIds = {5, 6};
  job.verifyAfterWrite = true;
  job.verifyMismatches = 7;  // left from an earlier run
  EXPECT_EQ(RunTransfer(connection, store, job, report), RESULT_OK);
  // The count is 3 rather than 7 + 3 = 10, so RunTransfer resets the field instead of adding to
  // it.
  EXPECT_EQ(job.verifyMismatches, 3);
  EXPECT_THAT(ToUtf8(report.text), HasSubstr("Verifying 6 user's 2 FP Data is Failed."));
  // User 5's two templates verify, so neither of them gets a Verifying line.
  EXPECT_THAT(ToUtf8(report.text), Not(HasSubstr("Verifying 5 user's")));
}

}  // namespace
