// info, probe and scan against simulated readers on COM1.
#include <chrono>
#include <future>

#include "cli/veyractl_fixture.h"
#include "platform/instance_lock.h"

namespace {

// The whole stderr of a successful device read: the tests compare run.err against it exactly, so
// any other diagnostic line would fail them.
constexpr char GOT_INFO[] = "Getting device information from device is successed.\n";

TEST_F(VeyractlTest, InfoReadsARegisteredReaderAndStoresItAsTheDialogDoes) {
  SimReaderConfig door = ReaderWith(1, "1234", 3);
  // The threshold and firmware set here come back below, both in the JSON and in the stored device
  // record.
  door.detectThreshold = 5;
  door.firmwareVersion = 0x02000109;
  StartBus({door, ReaderWith(2, "1234")});
  Add("Front door", 1, "1234");
  // Reader 2 answers to "1234", so this registration's stored password is refused later in the
  // test.
  Add("Wrong password", 2, "9999");

  VeyractlRun run = Run({"info", "1", "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, GOT_INFO);
  // With --json, stdout holds a single JSON object and nothing else.
  nlohmann::json info = nlohmann::json::parse(run.out);
  EXPECT_EQ(info["name"], "Front door");
  EXPECT_EQ(info["userCount"], 3);
  EXPECT_EQ(info["fpCount"], 6);
  EXPECT_EQ(info["cardCount"], 3);
  EXPECT_EQ(info["firmware"], "2.0.1.9");
  EXPECT_EQ(info["securityLevel"], 5);
  // info writes what it read back into the device record: the firmware, the user count and the
  // threshold.
  WithStore([](CRecordStore& store) {
    DeviceRecord record{};
    ASSERT_EQ(store.GetDevice(1, &record), STORE_OK);
    EXPECT_EQ(record.firmwareVersion, 0x02000109u);
    EXPECT_EQ(record.userCount, 3);
    EXPECT_EQ(record.detectThreshold, 5);
  });

  VeyractlRun text = Run({"info", "1"});
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_NE(text.out.find("FW:                 2.0.1.9\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("FP Time Out:        10 Second\n"), std::string::npos) << text.out;

  // A reader that refuses the stored password: the link layer's message, nothing stored.
  VeyractlRun refused = Run({"info", "2", "--json"});
  // A refusal exits with 1, puts only the link layer's message on stderr and leaves stdout empty.
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "Device is not Authorized\n");
  EXPECT_TRUE(refused.out.empty());
  WithStore([](CRecordStore& store) {
    DeviceRecord record{};
    ASSERT_EQ(store.GetDevice(2, &record), STORE_OK);
    // The stored firmware stays 0, as Add left it, because nothing from the refused read is
    // written.
    EXPECT_EQ(record.firmwareVersion, 0u);
  });
}

TEST_F(VeyractlTest, ProbeReadsAnyReaderAndStoresNothing) {
  SimReaderConfig second = ReaderWith(2, "5678", 1);
  second.firmwareVersion = 0x09080706;
  StartBus({ReaderWith(1, "1234", 3), second});
  Add("Front door", 1, "1234");

  // Without --id the link addresses id 0, which the first reader answers;
  // the dialog's one-reader question is answered No (go on).
  VeyractlRun run = Run({"probe", "--port", "COM1", "--baud", "115200", "--password", "1234", "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(
      run.err,
      "If you communicate by rs232/rs485, Only one device must be connected!\nDo you check one more? [No]\n" +
          std::string(GOT_INFO));
  nlohmann::json probed = nlohmann::json::parse(run.out);
  EXPECT_EQ(probed["id"], 1);
  EXPECT_EQ(probed["name"], "Front door") << "a registered id shows its name";
  EXPECT_EQ(probed["firmware"], "1.2.3.4");
  EXPECT_EQ(probed["userCount"], 3);

  // --id addresses one reader of the bus; no question then.
  VeyractlRun second2 =
      Run({"probe", "--port", "COM1", "--baud", "115200", "--password", "5678", "--id", "2"});
  ASSERT_EQ(second2.exitCode, 0) << second2.err;
  EXPECT_EQ(second2.err, GOT_INFO);
  EXPECT_NE(second2.out.find("9.8.7.6"), std::string::npos) << second2.out;
  // Reader(1) is the bus's second entry, the one with id 2: every command it logged must carry
  // that id.
  for (const SimCommand& command : Reader(1).CommandLog()) EXPECT_EQ(command.deviceId, 2);

  VeyractlRun refused =
      Run({"probe", "--port", "COM1", "--baud", "115200", "--id", "2", "--password", "0000"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.out.empty());

  WithStore([](CRecordStore& store) {
    DeviceRecord record{};
    ASSERT_EQ(store.GetDevice(1, &record), STORE_OK);
    EXPECT_EQ(record.firmwareVersion, 0u) << "probe stores nothing";
    // Id 2 was only probed, never added, so it must still be absent from the store.
    EXPECT_FALSE(store.DeviceExists(2));
  });
}

TEST_F(VeyractlTest, ScanShowsEachReaderOnLineOrOffLineWhileHoldingTheLock) {
  StartBus({ReaderWith(1, "1234"), ReaderWith(3, "1234")});
  Add("Front door", 1, "1234");
  Add("Wrong password", 3, "9999");

  nlohmann::json scan = RunJson({"scan", "--json"});
  ASSERT_EQ(scan["readers"].size(), 2u);
  EXPECT_EQ(scan["readers"][0],
            nlohmann::json::parse(R"({"no":0,"id":1,"name":"Front door","state":"On-line","status":"online","online":true})"));
  // A wrong stored password shows as Off-Line in the row, not as a failed command.
  EXPECT_EQ(scan["readers"][1]["online"], false);
  EXPECT_EQ(scan["readers"][1]["state"], "Off-Line");
  EXPECT_EQ(scan["readers"][1]["status"], "offline");

  // A reader nobody answers for costs its 2 s time-out: meanwhile veyractl
  // holds the console's lock.
  Add("Absent", 9, "1234");
  std::promise<void> scanning;
  std::once_flag once;
  // The hook fires on the first command the bus's first reader gets, which proves the scan has
  // started. call_once is needed because a second set_value on the promise would throw.
  Reader(0).SetCommandHook([&](const SimCommand&) { std::call_once(once, [&] { scanning.set_value(); }); });
  VeyractlProcess process({"scan"}, Scratch());
  // The 20 s bound makes a scan that never reaches the bus fail the test instead of hanging it.
  ASSERT_EQ(scanning.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  CInstanceLock console;
  // The lock is held while the scan still waits out the absent reader's time-out.
  EXPECT_FALSE(console.Acquire()) << "the console must refuse while veyractl runs";
  VeyractlRun run = process.Wait();
  // The hook captures locals by reference, so it is cleared before they go out of scope.
  Reader(0).SetCommandHook(nullptr);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Off-Line rows add nothing to stderr.
  EXPECT_TRUE(run.err.empty()) << run.err;
  EXPECT_EQ(run.out,
            "No  Device ID  Device Name     RS485 Link Statue\n"
            "0   1          Front door      On-line\n"
            "1   3          Wrong password  Off-Line\n"
            "2   9          Absent          Off-Line\n");
  // Once Wait has returned, the process has released the lock.
  EXPECT_TRUE(console.Acquire()) << "and may start once it has ended";
}

}  // namespace
