// delete-user and delete-all: Employee Manage's Delete and Delete All against
// a simulated reader; the reader and the PC records end alike.
#include "cli/veyractl_fixture.h"
#include "protocol/reader_types.h"
#include "ui/enrol/enrolled_users.h"

namespace {

class DeleteCommandTest : public VeyractlTest {
 protected:
  void SetUp() override {
    StartBus({ReaderWith(3, "1234", 5)});
    Add("Door", 3, "1234");
    Add("Hall", 6);  // not on the bus; its PC records must never be touched
    // The PC knows the reader's five users, and one of the other reader's.
    WithStore([](CRecordStore& store) {
      for (uint32_t user = 1; user <= 5; ++user) ASSERT_EQ(store.AddEnrollUser(3, user), STORE_OK);
      ASSERT_EQ(store.AddEnrollUser(6, 2), STORE_OK);
    });
  }

  std::vector<uint32_t> OnReader() {
    std::vector<uint32_t> ids;
    for (const SimUser& user : Reader(0).Users()) ids.push_back(user.id);
    return ids;
  }
  std::vector<uint32_t> OnPc(uint8_t device) {
    std::vector<uint32_t> ids;
    WithStore([&](CRecordStore& store) {
      for (const EnrolledUser& user : ReadEnrolledUsers(store, device)) ids.push_back(user.userId);
    });
    return ids;
  }
};

TEST_F(DeleteCommandTest, DeleteUserLeavesReaderAndPcWithoutTheUsers) {
  nlohmann::json deleted = RunJson({"delete-user", "3", "4", "2", "--json"});
  EXPECT_EQ(deleted["deviceId"], 3);
  EXPECT_EQ(deleted["deleted"], nlohmann::json::parse("[4, 2]"));
  EXPECT_EQ(OnReader(), (std::vector<uint32_t>{1, 3, 5}));
  EXPECT_EQ(OnPc(3), (std::vector<uint32_t>{1, 3, 5}));
  EXPECT_EQ(OnPc(6), (std::vector<uint32_t>{2}));

  VeyractlRun text = Run({"delete-user", "3", "5"});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out, "1 users deleted on device 3\n");
}

TEST_F(DeleteCommandTest, DeleteAllEmptiesTheReaderAndItsPcRecordsOnly) {
  nlohmann::json all = RunJson({"delete-all", "3", "--yes", "--json"});
  EXPECT_EQ(all["deletedRecords"], 5);
  EXPECT_TRUE(OnReader().empty());
  EXPECT_TRUE(OnPc(3).empty());
  EXPECT_EQ(OnPc(6), (std::vector<uint32_t>{2}));
}

// Each is refused whole: the reader and the PC keep every user.
TEST_F(DeleteCommandTest, RefusalsDeleteNothing) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;  // part of stderr
  } cases[] = {
      {{"delete-all", "3"}, 2, "--yes"},
      {{"delete-all", "3", "--json"}, 2, "--yes"},
      {{"delete-user", "3"}, 2, "USER"},
      {{"delete-user", "3", "2", "9"}, 1, "User 9 is not in the user list of device 3"},
      {{"delete-user", "7", "2"}, 1, "Please Select Device"},
      {{"delete-all", "7", "--yes"}, 1, "Please Select Device"},
  };
  for (const Case& c : cases) {
    VeyractlRun run = Run(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << " " << c.args.size() << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  EXPECT_EQ(OnReader(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(OnPc(3), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

// The reader refuses the second delete: the first user is gone from both
// sides, the rest stay on both, and the reader's answer fails the run.
TEST_F(DeleteCommandTest, AReaderRefusingADeleteStopsThereWithBothSidesAlike) {
  Reader(0).ScriptError(CMD_DELETE_USER, 2, 112);
  VeyractlRun run = Run({"delete-user", "3", "1", "2", "3"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(OnReader(), (std::vector<uint32_t>{2, 3, 4, 5}));
  EXPECT_EQ(OnPc(3), (std::vector<uint32_t>{2, 3, 4, 5}));

  Reader(0).SetOffline(true);
  VeyractlRun offline = Run({"delete-all", "3", "--yes"});
  EXPECT_EQ(offline.exitCode, 1) << offline.err;
  EXPECT_EQ(OnPc(3), (std::vector<uint32_t>{2, 3, 4, 5}));
}

// Ctrl-C closes the dialog, which stops the worker before its next user:
// whatever it deleted is gone from both sides, the rest stays on both.
TEST_F(DeleteCommandTest, CtrlCStopsBetweenUsersWithReaderAndPcAlike) {
  std::vector<std::string> args = {"delete-user", "3"};
  WithStore([&](CRecordStore& store) {
    for (uint32_t user = 6; user <= 200; ++user) {  // 200 users, so the stop comes well before the end
      Reader(0).AddUser(SimReader::MakeUser(user, 0, {0}));
      ASSERT_EQ(store.AddEnrollUser(3, user), STORE_OK);
    }
  });
  for (uint32_t user = 1; user <= 200; ++user) args.push_back(std::to_string(user));
  VeyractlRun run = RunInterruptedAt(Reader(0), CMD_DELETE_USER, 2, args);
  EXPECT_EQ(run.killedBy, 0);
  EXPECT_EQ(run.exitCode, 130) << run.err;
  EXPECT_TRUE(run.out.empty());
  EXPECT_NE(run.err.find("Operation is Canceled\n"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(DataDirectory() + "RecordStore.open"));
  const std::vector<uint32_t> left = OnReader();
  EXPECT_FALSE(left.empty());
  EXPECT_EQ(OnPc(3), left);
}

}  // namespace
