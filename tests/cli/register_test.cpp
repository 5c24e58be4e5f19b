// add, devices, remove: Device Manage's register from the command line.
#include <sys/stat.h>

#include <cstdio>

#include "cli/veyractl_fixture.h"
#include "support/raw_device_values.h"

namespace {

TEST_F(VeyractlTest, AddListAndRemoveAsDeviceManageDoes) {
  Add("Front door", 5, "1234");
  Add("Garage", 2, "", "9600");

  VeyractlRun text = Run({"devices"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_TRUE(text.err.empty()) << text.err;
  // Header and rows in the store's order (ascending id), as the form shows them.
  EXPECT_NE(text.out.find("Device ID  Device Name  Communication Mode  ComPort  BaudRate"), std::string::npos)
      << text.out;
  const size_t garage = text.out.find("2          Garage       RS232/RS485         COM1     9600");
  const size_t front = text.out.find("5          Front door   RS232/RS485         COM1     115200");
  ASSERT_NE(garage, std::string::npos) << text.out;
  ASSERT_NE(front, std::string::npos) << text.out;
  EXPECT_LT(garage, front);

  nlohmann::json devices = RunJson({"devices", "--json"})["devices"];
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[1]["name"], "Front door");
  EXPECT_EQ(devices[1]["id"], 5);
  EXPECT_EQ(devices[1]["baudRate"], 115200);
  EXPECT_EQ(devices[1]["firmware"], "0.0.0.0");
  EXPECT_EQ(devices[1]["userCount"], 0);
  EXPECT_FALSE(devices[1].contains("password"));

  WithStore([](CRecordStore& store) {
    DeviceRecord record{};
    ASSERT_EQ(store.GetDevice(5, &record), STORE_OK);
    EXPECT_EQ(std::string(record.password, 4), "1234");
    EXPECT_EQ(record.deviceInfo.baudCode, 5);
    ASSERT_EQ(store.AddEnrollUser(5, 77), STORE_OK);
    ASSERT_EQ(store.AddEnrollUser(2, 78), STORE_OK);
  });

  // remove prints the form, which still shows the deleted device.
  nlohmann::json removed = RunJson({"remove", "5", "--json"});
  EXPECT_EQ(removed["name"], "Front door");
  WithStore([](CRecordStore& store) {
    EXPECT_FALSE(store.DeviceExists(5));
    EnrollHeader header{};
    EXPECT_EQ(store.GetEnrollHeader(5, 77, header), STORE_NO_RECORD) << "its enrolment records go with it";
    EXPECT_EQ(store.GetEnrollHeader(2, 78, header), STORE_OK);
  });
  EXPECT_EQ(RunJson({"--json", "devices"})["devices"].size(), 1u);
}

// Values of 100 and 140 bytes under ids 1 and 3 (a file written elsewhere),
// a true record under 2: each row speaks for itself, the scan asks only 2.
TEST_F(VeyractlTest, RecordsThatCannotBeReadAreShownAsSuchAndNotScanned) {
  Add("Door", 2, "1234");
  const std::string directory = DataDirectory();
  ASSERT_TRUE(PutRawDeviceValue(directory, 1, DeviceValueOfLength(100, 1, u"Ghost")));
  ASSERT_TRUE(PutRawDeviceValue(directory, 3, DeviceValueOfLength(140, 3, u"Ghost")));

  VeyractlRun text = Run({"devices"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("\n1          (unreadable record)"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\n2          Door "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\n3          (unreadable record)"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find("Ghost"), std::string::npos) << text.out;

  nlohmann::json devices = RunJson({"devices", "--json"})["devices"];
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0], nlohmann::json::parse(R"({"id":1,"readable":false})"));
  EXPECT_EQ(devices[1]["name"], "Door");
  EXPECT_EQ(devices[1]["readable"], true);
  EXPECT_EQ(devices[2], nlohmann::json::parse(R"({"id":3,"readable":false})"));

  StartBus({ReaderWith(2, "1234"), ReaderWith(1, "1234"), ReaderWith(3, "1234")});
  nlohmann::json scan = RunJson({"scan", "--json"})["readers"];
  ASSERT_EQ(scan.size(), 3u);
  const char* statuses[] = {"unreadable", "online", "unreadable"};
  for (size_t row = 0; row < 3; ++row) {
    EXPECT_EQ(scan[row]["id"], row + 1);
    EXPECT_EQ(scan[row]["status"], statuses[row]);
  }
  EXPECT_EQ(scan[0]["name"], "(unreadable record)");
  EXPECT_EQ(scan[0]["state"], "(unreadable record)");
  EXPECT_TRUE(Reader(1).CommandLog().empty());
  EXPECT_TRUE(Reader(2).CommandLog().empty());
}

// The dialog's own checks and texts decide; each refusal is one message,
// exit code 1 and nothing on stdout.
TEST_F(VeyractlTest, RefusalsCarryTheDialogsMessages) {
  Add("Front door", 5);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"add", "--name", "Other", "--id", "5", "--port", "COM1", "--baud", "9600"},
       "Device ID is already exist.\n"},
      {{"add", "--name", "Front door", "--id", "6", "--port", "COM1", "--baud", "9600"},
       "Device Name is already exist.\n"},
      {{"add", "--name", "", "--id", "6", "--port", "COM1", "--baud", "9600"}, "Please Input Device Name.\n"},
      {{"remove", "6"}, "Please Select Device\n"},
      {{"info", "6"}, "Please Select Device\n"},
      {{"users", "6"}, "Please Select Device\n"},
  };
  for (const Case& c : cases) {
    VeyractlRun run = Run(c.args);
    EXPECT_EQ(run.exitCode, 1) << c.args[0] << " " << run.err;
    EXPECT_EQ(run.err, c.message);
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  // "Front door" and "front door" are different names.
  Add("front door", 6);
  EXPECT_EQ(RunJson({"devices", "--json"})["devices"].size(), 2u);
}

}  // namespace

namespace {

// A record file that is not one (here a folder in its place) is refused by
// its name, as the console names it, never shown as an empty register.
TEST_F(VeyractlTest, ARecordFileThatCannotBeOpenedIsNamed) {
  Add("Front door", 5);
  const std::string devices = DataDirectory() + "DeviceInfo.db";
  ASSERT_EQ(std::remove(devices.c_str()), 0);
  ASSERT_EQ(mkdir(devices.c_str(), 0700), 0);
  VeyractlRun run = Run({"devices"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_NE(run.err.find("DeviceInfo.db"), std::string::npos) << run.err;
}

}  // namespace
