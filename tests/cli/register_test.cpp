// add, devices, remove: Device Manage's register from the command line.
#include "cli/veyractl_fixture.h"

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
