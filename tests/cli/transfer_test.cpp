// upload and download: the Upload/Download dialog's transfers against
// simulated readers; afterwards the readers and the PC records hold what the
// dialog would have left.
#include <cstring>
#include <regex>

#include "cli/veyractl_fixture.h"
#include "protocol/reader_types.h"
#include "ui/enrol/enrolled_users.h"
#include "ui/transfer/transfer_operations.h"

namespace {

class TransferCommandTest : public VeyractlTest {
 protected:
  // `upload` of a reader that is not registered yet, over COM1 at 115200.
  VeyractlRun UploadNew(uint8_t id, const std::string& name, const std::string& password,
                        std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"upload", std::to_string(id), "--name", name, "--port",
                                     "COM1",   "--baud",           "115200"};
    if (!password.empty()) args.insert(args.end(), {"--password", password});
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args);
  }

  // The PC's record of `user` under `device` holds what `reader` has: the
  // card and every template, byte for byte.
  static void ExpectPcRecordMatches(CRecordStore& store, uint8_t device, const SimUser& reader) {
    SCOPED_TRACE("user " + std::to_string(reader.id) + " of device " + std::to_string(device));
    EnrollHeader header{};
    ASSERT_EQ(store.GetEnrollHeader(device, reader.id, header), STORE_OK);
    EXPECT_EQ(header.cardId, reader.card);
    for (uint8_t finger = 0; finger < 2; ++finger) {
      EXPECT_EQ(header.fingerFlags[finger] == 1, reader.hasTemplate[finger]);
      if (!reader.hasTemplate[finger]) continue;
      FingerTemplate stored{};
      ASSERT_EQ(store.GetTemplate(device, reader.id, finger, stored), STORE_OK);
      EXPECT_EQ(std::memcmp(stored.bytes, reader.templates[finger].data(), sizeof stored.bytes), 0);
    }
  }

  // Registers reader `index` and records its users on the PC as an upload
  // would, without the time an upload of many users takes.
  void CopyReaderToPc(size_t index, const std::string& name) {
    SimReader& reader = Reader(index);
    Add(name, reader.Id());
    WithStore([&](CRecordStore& store) {
      for (const SimUser& user : reader.Users()) {
        ASSERT_EQ(store.AddEnrollUser(reader.Id(), user.id), STORE_OK);
        ASSERT_EQ(store.SetEnrollCard(reader.Id(), user.id, user.card), STORE_OK);
        for (uint8_t finger = 0; finger < 2; ++finger) {
          FingerTemplate copy{};
          std::memcpy(copy.bytes, user.templates[finger].data(), sizeof copy.bytes);
          ASSERT_EQ(store.AddTemplate(reader.Id(), user.id, finger, user.level[finger], copy), STORE_OK);
        }
      }
    });
  }

  std::vector<uint32_t> OnPc(uint8_t device) {
    std::vector<uint32_t> ids;
    WithStore([&](CRecordStore& store) {
      for (const EnrolledUser& user : ReadEnrolledUsers(store, device)) ids.push_back(user.userId);
    });
    return ids;
  }

  // The user ids the log lines name, in order.
  static std::vector<uint32_t> LoggedUsers(const std::string& log) {
    static const std::regex line(R"((?:Uploading|Downloading) (\d+) user's)");
    std::vector<uint32_t> users;
    for (std::sregex_iterator at(log.begin(), log.end(), line), end; at != end; ++at)
      users.push_back(static_cast<uint32_t>(std::stoul((*at)[1])));
    return users;
  }
};

TEST_F(TransferCommandTest, UploadOfAReaderNotRegisteredRegistersItWithAllItsUsers) {
  StartBus({ReaderWith(4, "4321", 3)});
  VeyractlRun run = UploadNew(4, "Gate", "4321", {"--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  nlohmann::json result = nlohmann::json::parse(run.out);
  EXPECT_EQ(result["registeredNow"], true);
  EXPECT_EQ(result["users"], nlohmann::json::parse("[1, 2, 3]"));
  // The dialog's log, whole lines, on stderr; no progress line off a terminal.
  EXPECT_NE(run.err.find("Uploading 3 user's 1 FP Data is successed.\n"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\r'), std::string::npos);
  EXPECT_EQ(run.err.find('\033'), std::string::npos);

  WithStore([&](CRecordStore& store) {
    DeviceRecord record{};
    ASSERT_EQ(store.GetDevice(4, &record), STORE_OK);
    EXPECT_EQ(std::u16string(NameFieldText(record.name)), u"Gate");
    EXPECT_EQ(record.registeredBy, REGISTERED_BY_TRANSFER);
    EXPECT_EQ(std::memcmp(record.password, "4321", 4), 0);
    EXPECT_EQ(record.userCount, 3);
    for (const SimUser& user : Reader(0).Users()) ExpectPcRecordMatches(store, 4, user);
  });

  // Registered now: the same command (as a nightly script runs it) reads
  // the known users' templates again; the link options are not needed.
  VeyractlRun again = Run({"upload", "4", "--user", "2"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, "1 users uploaded from device 4 to the PC\n");
  EXPECT_EQ(LoggedUsers(again.err), (std::vector<uint32_t>{2, 2}));
}

// A registered reader: the chosen users' fingers the PC lists are read
// again; a template the PC holds is kept (the store never replaces one).
TEST_F(TransferCommandTest, UploadOfARegisteredReaderReadsTheChosenUsersAgain) {
  StartBus({ReaderWith(4, "", 3)});
  Add("Gate", 4);
  WithStore([](CRecordStore& store) {
    FingerTemplate stale{};
    for (uint32_t user : {1u, 2u}) {
      ASSERT_EQ(store.AddEnrollUser(4, user), STORE_OK);
      ASSERT_EQ(store.AddTemplate(4, user, 0, 1, stale), STORE_OK);
    }
  });
  VeyractlRun run = Run({"upload", "4", "--user", "2", "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  nlohmann::json result = nlohmann::json::parse(run.out);
  EXPECT_EQ(result["registeredNow"], false);
  EXPECT_EQ(result["users"], nlohmann::json::parse("[2]"));
  EXPECT_EQ(LoggedUsers(run.err), (std::vector<uint32_t>{2}));
  EXPECT_EQ(Reader(0).CallCount(CMD_READ_TEMPLATE), 1);
  WithStore([&](CRecordStore& store) {
    EnrollHeader header{};
    ASSERT_EQ(store.GetEnrollHeader(4, 2, header), STORE_OK);
    EXPECT_EQ(header.fingerFlags[1], 0);  // not listed on the PC: not read
    FingerTemplate stored{};
    ASSERT_EQ(store.GetTemplate(4, 2, 0, stored), STORE_OK);
    EXPECT_EQ(stored.bytes[0], 0);
  });
  EXPECT_EQ(OnPc(4), (std::vector<uint32_t>{1, 2}));

  // Nothing listed on the PC: nothing to upload.
  WithStore([](CRecordStore& store) { store.DeleteDeviceEnrolls(4); });
  VeyractlRun empty = Run({"upload", "4"});
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_NE(empty.err.find("No Items in User List"), std::string::npos) << empty.err;
}

TEST_F(TransferCommandTest, UploadRefusalsRegisterNothing) {
  StartBus({ReaderWith(4, "4321", 2)});
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;  // part of stderr
  } cases[] = {
      {{"upload", "4"}, 2, "is not registered: give --name"},
      {{"upload", "4", "--name", "Gate"}, 2, "is not registered: give --name"},
      {{"upload", "4", "--name", "Gate", "--port", "COM1", "--baud", "115200", "--user", "1"}, 2, "--user"},
      {{"upload", "4", "--name", "Gate", "--port", "COM1"}, 2, "--baud"},
      {{"upload", "4", "--name", "Gate", "--usb", "--port", "COM1", "--baud", "115200"}, 2, "excludes"},
      // The reader wants its password, and a script cannot type one.
      {{"upload", "4", "--name", "Gate", "--port", "COM1", "--baud", "115200"},
       1,
       "Please Input Device Password"},
      {{"upload", "4", "--name", "Gate", "--port", "COM1", "--baud", "115200", "--password", "9999"},
       1,
       "Password is not correct"},
      // No reader 9 on the line.
      {{"upload", "9", "--name", "Gate", "--port", "COM1", "--baud", "115200"}, 1, "connection"},
  };
  for (const Case& c : cases) {
    VeyractlRun run = Run(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.size() << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  WithStore([](CRecordStore& store) {
    EXPECT_FALSE(store.DeviceExists(4));
    EXPECT_FALSE(store.DeviceExists(9));
  });
  EXPECT_TRUE(OnPc(4).empty());
}

TEST_F(TransferCommandTest, DownloadWritesThePcsUsersToEachReaderAndRecordsThem) {
  StartBus({ReaderWith(1, "", 4), ReaderWith(2, ""), ReaderWith(3, "3333")});
  ASSERT_EQ(UploadNew(1, "Front", "").exitCode, 0);
  Add("Back", 2);
  Add("Side", 3, "3333");

  nlohmann::json result =
      RunJson({"download", "--from", "1", "--to", "2,3", "--user", "4", "--user", "2", "--json"});
  EXPECT_EQ(result["from"], 1);
  EXPECT_EQ(result["to"], nlohmann::json::parse("[2, 3]"));
  EXPECT_EQ(result["users"], nlohmann::json::parse("[2, 4]"));  // in the list's order
  EXPECT_EQ(result["verified"], false);
  EXPECT_EQ(result["verifyMismatches"], 0);
  for (size_t target : {1u, 2u}) {
    std::vector<uint32_t> ids;
    for (const SimUser& user : Reader(target).Users()) ids.push_back(user.id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{2, 4}));
    for (const SimUser& written : Reader(target).Users()) {
      const SimUser source = *Reader(0).User(written.id);
      EXPECT_EQ(written.card, source.card);
      EXPECT_EQ(written.templates[0], source.templates[0]);
      EXPECT_EQ(written.templates[1], source.templates[1]);
    }
  }
  EXPECT_EQ(OnPc(2), (std::vector<uint32_t>{2, 4}));
  EXPECT_EQ(OnPc(3), (std::vector<uint32_t>{2, 4}));

  // Without --from the first reader is written back from the PC's copy.
  const int writesBefore = Reader(1).CallCount(CMD_WRITE_TEMPLATE);
  VeyractlRun back = Run({"download", "--to", "2"});
  ASSERT_EQ(back.exitCode, 0) << back.err;
  EXPECT_EQ(back.out, "2 users of device 2 downloaded to device 2\n");
  EXPECT_EQ(Reader(1).CallCount(CMD_WRITE_TEMPLATE) - writesBefore, 4);
  EXPECT_EQ(Reader(2).CallCount(CMD_WRITE_TEMPLATE), 4);  // reader 3 only in the first run
}

TEST_F(TransferCommandTest, DownloadFailsForAReaderItCannotReachAndWritesTheOthers) {
  StartBus({ReaderWith(1, "", 2), ReaderWith(2, "")});
  ASSERT_EQ(UploadNew(1, "Front", "").exitCode, 0);
  Add("Back", 2);
  Add("Away", 5);  // registered, not on the bus
  VeyractlRun run = Run({"download", "--from", "1", "--to", "5,2", "--json"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_TRUE(run.out.empty());
  EXPECT_NE(run.err.find("Connecting 5 Device... : Fail\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Connecting 2 Device... : Success\n"), std::string::npos) << run.err;
  EXPECT_EQ(Reader(1).Users().size(), 2u);
  EXPECT_TRUE(OnPc(5).empty());
}

TEST_F(TransferCommandTest, DownloadRefusalsWriteNothing) {
  StartBus({ReaderWith(1, "", 2), ReaderWith(2, "")});
  ASSERT_EQ(UploadNew(1, "Front", "").exitCode, 0);
  Add("Back", 2);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  } cases[] = {
      {{"download"}, 2, "--to is required"},
      {{"download", "--to", "2,0"}, 2, "--to"},
      {{"download", "--to", "2", "--from", "8"}, 1, "Please Select Device"},
      {{"download", "--to", "2,8", "--from", "1"}, 1, "Please Select Device"},
      {{"download", "--to", "2"}, 1, "No Items in User List"},  // the PC knows nobody on reader 2 yet
      {{"download", "--to", "2", "--from", "1", "--user", "7"},
       1,
       "User 7 is not in the user list of device 1"},
  };
  for (const Case& c : cases) {
    VeyractlRun run = Run(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.size() << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_TRUE(Reader(1).Users().empty());
  EXPECT_EQ(Reader(1).CallCount(CMD_WRITE_TEMPLATE), 0);
}

TEST_F(TransferCommandTest, CtrlCDuringADownloadStopsBetweenUsersWithTheLastOneWhole) {
  StartBus({ReaderWith(1, "", 200), ReaderWith(2, "")});
  CopyReaderToPc(0, "Front");
  Add("Back", 2);
  // The 61st template write is user 31's first finger.
  VeyractlRun run =
      RunInterruptedAt(Reader(1), CMD_WRITE_TEMPLATE, 61, {"download", "--from", "1", "--to", "2"});
  EXPECT_EQ(run.killedBy, 0);
  EXPECT_EQ(run.exitCode, 130) << run.err;
  EXPECT_TRUE(run.out.empty());
  EXPECT_NE(run.err.find("Operation is Canceled\n"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(DataDirectory() + "RecordStore.open"));

  const std::vector<uint32_t> logged = LoggedUsers(run.err);
  ASSERT_FALSE(logged.empty());
  const uint32_t last = logged.back();
  EXPECT_GE(last, 31u);
  EXPECT_LT(last, 200u);  // it did stop
  // Every user the reader got is whole there and recorded whole on the PC,
  // the last one the log names among them, and nothing beyond.
  std::vector<uint32_t> written;
  for (const SimUser& user : Reader(1).Users()) written.push_back(user.id);
  EXPECT_EQ(written.back(), last);
  EXPECT_EQ(OnPc(2), written);
  WithStore([&](CRecordStore& store) {
    for (const SimUser& user : Reader(1).Users()) {
      EXPECT_TRUE(user.hasTemplate[0] && user.hasTemplate[1]) << user.id;
      ExpectPcRecordMatches(store, 2, user);
    }
  });
}

TEST_F(TransferCommandTest, CtrlCDuringAnUploadLeavesNoUserHalfStored) {
  StartBus({ReaderWith(1, "", 200)});
  // The 81st template read is user 41's first finger.
  VeyractlRun run =
      RunInterruptedAt(Reader(0), CMD_READ_TEMPLATE, 81,
                       {"upload", "1", "--name", "Front", "--port", "COM1", "--baud", "115200"});
  EXPECT_EQ(run.exitCode, 130) << run.err;
  EXPECT_NE(run.err.find("Operation is Canceled\n"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(DataDirectory() + "RecordStore.open"));

  const std::vector<uint32_t> logged = LoggedUsers(run.err);
  ASSERT_FALSE(logged.empty());
  const std::vector<uint32_t> stored = OnPc(1);
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored.back(), logged.back());
  EXPECT_LT(stored.size(), 200u);
  WithStore([&](CRecordStore& store) {
    for (uint32_t user : stored) ExpectPcRecordMatches(store, 1, *Reader(0).User(user));
  });
}

// --verify: a reader that keeps a template other than it was sent. The log
// names the user and finger and closes with the count; the run fails.
TEST_F(TransferCommandTest, DownloadWithVerifyFailsOnATemplateThatReadsBackDifferent) {
  SimReaderConfig flipping = ReaderWith(2, "");
  flipping.flipUser = 3;
  StartBus({ReaderWith(1, "", 4), flipping});
  CopyReaderToPc(0, "Front");
  Add("Back", 2);

  nlohmann::json clean = RunJson({"download", "--from", "1", "--to", "2", "--user", "1", "--verify", "--json"});
  EXPECT_EQ(clean["verified"], true);
  EXPECT_EQ(clean["verifyMismatches"], 0);

  VeyractlRun run = Run({"download", "--from", "1", "--to", "2", "--verify", "--json"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
  for (const char* line : {"Verifying 3 user's 0 FP Data is Failed.  The reader holds other data than was written.\n",
                           "Verifying 3 user's 1 FP Data is Failed.  The reader holds other data than was written.\n"})
    EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
  // The count is said once, by the log's last line.
  const std::string count = "Verified after writing: 8 FP Data, of which 2 did not read back the same.\n";
  ASSERT_GE(run.err.size(), count.size());
  EXPECT_EQ(run.err.substr(run.err.size() - count.size()), count) << run.err;
  EXPECT_EQ(run.err.find("did not read back the same"), run.err.find(count) + count.find("did not"));
  // Without --verify the same download succeeds.
  EXPECT_EQ(Run({"download", "--from", "1", "--to", "2"}).exitCode, 0);
}

}  // namespace
