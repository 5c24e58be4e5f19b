// enroll: the Enroll dialog's worker against a simulated reader whose
// operator presents the card or finger at once.
#include "cli/veyractl_fixture.h"
#include "platform/text_codec.h"
#include "protocol/result_text.h"

namespace {

class EnrollCommandTest : public VeyractlTest {
 protected:
  void SetUp() override {
    SimReaderConfig config = ReaderWith(3, "1234");
    // Zero polls, so the staged card or finger is presented at once.
    config.autoPresencePolls = 0;
    StartBus({config});
    Add("Door", 3, "1234");
  }
};

TEST_F(EnrollCommandTest, CardAndFingerEndOnTheReaderAndInTheStore) {
  Reader(0).StageCard(987654);
  nlohmann::json card = RunJson({"enroll", "3", "41", "--card", "--json"});
  EXPECT_EQ(card["enrolled"], "card");
  EXPECT_EQ(card["recorded"]["cardId"], 987654);

  // The same user gets finger 1 on top of the card, and the prompt for the finger goes to stderr.
  VeyractlRun finger = Run({"enroll", "3", "41", "--finger", "1"});
  ASSERT_EQ(finger.exitCode, 0) << finger.err;
  EXPECT_NE(finger.err.find("Input Your Finger"), std::string::npos) << finger.err;

  std::optional<SimUser> onReader = Reader(0).User(41);
  ASSERT_TRUE(onReader.has_value());
  // Both runs landed on one reader user: it has the card and, in the store, finger 1 as well.
  EXPECT_EQ(onReader->card, 987654u);
  WithStore([&](CRecordStore& store) {
    EnrollHeader header;
    ASSERT_EQ(store.GetEnrollHeader(3, 41, header), STORE_OK);
    EXPECT_EQ(header.cardId, 987654u);
    EXPECT_EQ(header.fingerFlags[1], 1);
    FingerTemplate stored;
    ASSERT_EQ(store.GetTemplate(3, 41, 1, stored), STORE_OK);
  });
}

// The dialog then waits for the operator's Cancel; a script gets the
// reader's answer and exit 1 instead of waiting for ever.
TEST_F(EnrollCommandTest, AReaderRefusingTheEnrolmentModeEndsTheRun) {
  // Every call to this command answers error 112, so the reader refuses the enrolment mode. The
  // run shows the UTF-8 text of that result.
  Reader(0).Script(CMD_SET_DEVICE_INFO, EVERY_CALL, Fault::Error(112));
  VeyractlRun run = Run({"enroll", "3", "41", "--card"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(ToUtf8(GetResultText(112))), std::string::npos) << run.err;
  EXPECT_FALSE(Reader(0).User(41).has_value());
}

TEST_F(EnrollCommandTest, UsageAndUnregisteredReaderAreRefused) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  } cases[] = {
      {{"enroll", "3", "41"}, 2},
      {{"enroll", "3", "41", "--card", "--finger", "0"}, 2},
      {{"enroll", "3", "41", "--finger", "2"}, 2},
      {{"enroll", "3", "4294967296", "--card"}, 2},
      {{"enroll", "8", "41", "--card"}, 1},
  };
  // In order, the cases are: no mode, both modes, finger 2, and 4294967296, which is one past the
  // largest 32-bit id. These are usage errors with exit 2. Device 8 is not registered, so that
  // run's work fails with exit 1.
  for (const Case& c : cases) {
    VeyractlRun run = Run(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.size() << run.err;
  }
  // None of the refused runs created user 41.
  EXPECT_FALSE(Reader(0).User(41).has_value());
}

}  // namespace
