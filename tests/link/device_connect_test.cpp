// Connecting to a registered reader from its device record, and the check of
// the reader on the link.
#include "link/device_connect.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/paths.h"
#include "platform/text_codec.h"
#include "reader-sim/reader_sim.h"
#include "reader-sim/sim_reader_discovery.h"
#include "support/language.h"
#include "support/recording_message_boxes.h"
#include "support/reader_record.h"
#include "support/temp_home.h"

namespace {

// Every simulated reader here has password "1234", the same password Record uses by default, so a
// record and its reader agree unless a test passes another password.
SimReaderConfig ReaderWithId(uint8_t id) {
  SimReaderConfig config;
  config.id = id;
  config.password = "1234";
  return config;
}

// Lets each test state only the id, link mode, COM port number and baud value. The first test
// shows comPort 3 opening port index 2 and baudCode 5 giving 115200.
DeviceRecord Record(uint8_t id, uint8_t linkMode, uint8_t comPort, uint8_t baudCode, const char* password = "1234") {
  return ReaderRecord({.id = id, .password = password, .linkMode = linkMode, .comPort = comPort, .baudCode = baudCode});
}

// The order of the members matters: serial, buffer and discovery are declared before connection,
// so they already exist when connection is built from them.
class Connect : public ::testing::Test {
 protected:
  // Switches to English first, because the tests compare message box texts word for word.
  void SetUp() override {
    ASSERT_TRUE(UseEnglish());
    ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
  }

  // Adds a new PtyBus for each call, with one started reader on it. The bus is kept in buses, so
  // the returned reference stays usable for the rest of the test.
  SimReader& ReaderOn(const std::string& port, uint8_t id) {
    buses.push_back(std::make_unique<PtyBus>(port));
    SimReader& reader = buses.back()->AddReader(ReaderWithId(id));
    EXPECT_TRUE(buses.back()->Start());
    return reader;
  }
  // PutDevice returning false is taken as a successful store.
  void Register(const DeviceRecord& record) { ASSERT_FALSE(store.PutDevice(record.deviceInfo.deviceId, record)); }
  std::vector<std::u16string> Shown() { return boxes.Texts(); }

  ScopedTempHome home;
  ScopedLanguageRestore language;
  RecordingMessageBoxes boxes;
  CRecordStore store;
  CSerial serial;
  PacketBuffer buffer;
  SimReaderDiscovery discovery;
  std::vector<std::unique_ptr<PtyBus>> buses;
  CCommunication connection{serial, buffer, discovery};
};

// The reader should see three commands in order: the connection test 0x251, the password 0x215 and
// the device information 0x20C.
TEST_F(Connect, StoredComPort3AndBaudValue5OpenCom3At115200) {
  SimReader& reader = ReaderOn("COM3", 7);
  Register(Record(7, LINK_SERIAL, 3, 5));
  ASSERT_EQ(ConnectDevice(connection, store, 7, true, true, true), LINK_OPEN);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(connection.PortIndex(), 2);
  EXPECT_EQ(connection.DeviceId(), 7);
  EXPECT_EQ(reader.CommandCodes(), (std::vector<uint16_t>{0x251, 0x215, 0x20C}));
  // The stored password goes out as its text, padded with zeros to 14 bytes.
  std::vector<uint8_t> password = {'1', '2', '3', '4', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(reader.CommandLog().at(1).params, password);

  // Opens the pty slave only to read back its line settings; the test is skipped when this open
  // fails.
  int fd = open(buses[0]->SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) GTEST_SKIP() << "cannot inspect the line settings without root";
  termios line{};
  ASSERT_EQ(tcgetattr(fd, &line), 0);
  close(fd);
  EXPECT_EQ(cfgetospeed(&line), B115200);
}

// The stored link mode is USB. With the first flag false the serial reader on COM2 answers and the
// drive gets nothing; with it true the drive answers and the serial port is closed.
TEST_F(Connect, StoredUsbLinkModeIsUsedOnlyWhenAsked) {
  SimReader& onSerial = ReaderOn("COM2", 9);
  SimUsbDrive& drive = discovery.AddReader("sdb", ReaderWithId(9));
  Register(Record(9, LINK_USB, 2, 4));

  ASSERT_EQ(ConnectDevice(connection, store, 9, false, false, true), LINK_OPEN);
  EXPECT_EQ(connection.LinkMode(), LINK_SERIAL);
  EXPECT_EQ(onSerial.CallCount(0x251), 1);
  EXPECT_EQ(drive.Reader().CallCount(0x251), 0);

  ASSERT_EQ(ConnectDevice(connection, store, 9, true, false, true), LINK_OPEN);
  EXPECT_EQ(connection.LinkMode(), LINK_USB);
  EXPECT_TRUE(connection.UsbOpen());
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_EQ(drive.Reader().CallCount(0x251), 1);
}

// Id 42 has no record, so the call returns LINK_UNUSABLE and touches nothing. The link to reader 1
// keeps its id, still passes TestConnection, and the reader sees only one 0x251 in all.
TEST_F(Connect, IdWithoutRecordLeavesThePreviousLinkAsItWas) {
  SimReader& reader = ReaderOn("COM1", 1);
  ASSERT_EQ(connection.OpenLink(LINK_SERIAL, 0, 4, 1, false), LINK_OPEN);
  EXPECT_EQ(ConnectDevice(connection, store, 42, true, true, true), LINK_UNUSABLE);
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(serial.IsOpen());
  EXPECT_EQ(connection.DeviceId(), 1);
  EXPECT_EQ(connection.TestConnection(), 0);
  EXPECT_EQ(reader.CommandCodes(), (std::vector<uint16_t>{0x251}));
}

// The stored password "0000" differs from the reader's "1234". The check stops after the password
// step and shows one message, captioned with the application title.
TEST_F(Connect, RefusedPasswordStopsBeforeTheDeviceInformation) {
  SimReader& reader = ReaderOn("COM1", 3);
  Register(Record(3, LINK_SERIAL, 1, 5, "0000"));
  EXPECT_EQ(ConnectDevice(connection, store, 3, true, true, true), LINK_UNUSABLE);
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"Device is not Authorized"}));
  EXPECT_EQ(boxes.Messages().at(0).caption, ApplicationTitle());
  EXPECT_EQ(reader.CallCount(0x20C), 0);
  EXPECT_TRUE(serial.IsOpen());  // the link stays open after a failed check
}

// Each bad record gives its own failure code from ConnectDevice, and none of the four opens a
// message box.
TEST_F(Connect, LinkFailuresComeBackAsTheyAre) {
  Register(Record(4, LINK_SERIAL, 0, 5));  // no COM port number
  Register(Record(5, LINK_USB, 1, 5));     // no USB reader attached
  Register(Record(6, 2, 1, 5));            // no such link mode
  Register(Record(8, LINK_SERIAL, 1, 0));  // no baud value
  EXPECT_EQ(ConnectDevice(connection, store, 4, true, false, true), LINK_COM_FAILED);
  EXPECT_EQ(ConnectDevice(connection, store, 5, true, false, true), LINK_NO_USB_READER);
  EXPECT_EQ(ConnectDevice(connection, store, 6, true, false, true), LINK_UNUSABLE);
  EXPECT_EQ(ConnectDevice(connection, store, 8, true, false, true), LINK_COM_FAILED);
  EXPECT_TRUE(Shown().empty());
}

// CheckDevice on an open link: each step's failure, its message, and the
// steps it never reaches.
TEST_F(Connect, CheckDeviceStopsAtTheFirstFailure) {
  // Uses an already open link to reader 7, so CheckDevice is tested without ConnectDevice in front
  // of it.
  SimReader& reader = ReaderOn("COM1", 7);
  ASSERT_EQ(connection.OpenLink(LINK_SERIAL, 0, 4, 7, false), LINK_OPEN);
  const uint8_t right[DEVICE_PASSWORD_SIZE] = {'1', '2', '3', '4'};
  // Gives the number the next call of a code will get, so a scripted error lands on the very call
  // the case is about to make.
  auto next = [&](uint16_t code) { return reader.CallCount(code) + 1; };

  struct Case {
    const char* name;
    std::function<void()> arrange;
    uint8_t id;
    bool checkId;
    bool passes;
    std::u16string message;
    std::vector<uint16_t> codes;
  };
  const Case cases[] = {
      {"all well", [] {}, 7, true, true, u"", {0x251, 0x215, 0x20C}},
      {"other id, not checked", [] {}, 9, false, true, u"", {0x251, 0x215, 0x20C}},
      {"other id", [] {}, 9, true, false, u"Device ID is not match with current Device", {0x251, 0x215, 0x20C}},
      {"no answer to the test", [&] { reader.ScriptError(0x251, next(0x251), 3); }, 7, true, false,
       u"Please check connection with the device.", {0x251}},
      {"no device information", [&] { reader.ScriptError(0x20C, next(0x20C), 97); }, 7, true, false,
       u"Error Getting Module Information\r\n Err : Invalid Security Level", {0x251, 0x215, 0x20C}},
  };
  // Each case runs twice, with messages shown and hidden. arrange runs before every run, because a
  // scripted error applies to one call only. A message is expected only when it is shown and the
  // check fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool show : {true, false}) {
      c.arrange();
      // Clears the log and the boxes, so each run compares only its own commands and messages.
      reader.ClearLog();
      boxes.Clear();
      EXPECT_EQ(connection.CheckDevice(c.id, right, show, c.checkId), c.passes);
      EXPECT_EQ(reader.CommandCodes(), c.codes);
      std::vector<std::u16string> expected;
      if (show && !c.passes) expected.push_back(c.message);
      EXPECT_EQ(Shown(), expected);
    }
  }
}

}  // namespace
