// The connection object: which link OpenLink opens, how it fails, and that
// the previous link is always closed first.
#include "link/communication.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "reader-sim/reader_sim.h"
#include "reader-sim/sim_reader_discovery.h"
#include "support/language.h"
#include "support/recording_message_boxes.h"
#include "support/temp_home.h"

namespace {

using Events = std::vector<std::string>;

// The real serial port, telling what was asked of it.
class LoggedSerial : public CSerial {
 public:
  // `sink` is held by reference, so the event list must outlive this port; the fixture declares it
  // first.
  explicit LoggedSerial(Events& sink) : events(sink) {}
  uint32_t Open(const std::string& name, uint32_t in, uint32_t out, bool withEvents) override {
    // Logs "open <name> <in>/<out>", plus " events" when asked, then opens the real port.
    events.push_back("open " + name + " " + std::to_string(in) + "/" + std::to_string(out) +
                     (withEvents ? " events" : ""));
    return CSerial::Open(name, in, out, withEvents);
  }
  uint32_t Close() override {
    events.push_back("close serial");
    return CSerial::Close();
  }
  uint32_t Configure(uint32_t baud, uint8_t dataBits, uint8_t parity, uint8_t stopBits) override {
    // dataBits, parity and stopBits are printed with no separator, and to_string prints uint8_t as
    // a number: 8, 0, 0 becomes "800".
    events.push_back("configure " + std::to_string(baud) + " " + std::to_string(dataBits) + std::to_string(parity) +
                     std::to_string(stopBits));
    return CSerial::Configure(baud, dataBits, parity, stopBits);
  }
  uint32_t SetEventMask(uint32_t mask) override {
    events.push_back("mask " + std::to_string(mask));
    return CSerial::SetEventMask(mask);
  }

 private:
  Events& events;
};

// Simulated drives whose handles say when they are closed.
class LoggedDiscovery : public IReaderDiscovery {
 public:
  // Opening is delegated to the simulated drives in `drives`. Each transport that opens is wrapped
  // so its destruction is logged.
  explicit LoggedDiscovery(Events& sink) : events(sink) {}
  std::vector<std::string> CandidateDrives() override { return drives.CandidateDrives(); }
  std::unique_ptr<IScsiTransport> OpenDrive(const std::string& drive, DriveOpenFailure& failure) override {
    auto inner = drives.OpenDrive(drive, failure);
    // A failed open passes straight through. No Handle is made, so no "close usb" is logged for
    // it.
    if (!inner) return nullptr;
    return std::make_unique<Handle>(std::move(inner), events);
  }
  SimReaderDiscovery drives;

 private:
  // Forwards every SCSI exchange unchanged. Only the destructor adds anything.
  struct Handle : IScsiTransport {
    Handle(std::unique_ptr<IScsiTransport> t, Events& e) : inner(std::move(t)), events(e) {}
    ~Handle() override { events.push_back("close usb"); }
    bool Execute(const uint8_t (&cdb)[6], ScsiDirection direction, uint8_t* data, uint32_t& length,
                 uint32_t timeoutSeconds) override {
      return inner->Execute(cdb, direction, data, length, timeoutSeconds);
    }
    std::unique_ptr<IScsiTransport> inner;
    Events& events;
  };
  Events& events;
};

class Connection : public ::testing::Test {
 protected:
  // Fixes the message texts compared below to English; `language` restores the previous language
  // afterwards.
  void SetUp() override { ASSERT_TRUE(UseEnglish()); }

  // Replaces any earlier bus with one carrying a single default reader on `port`.
  PtyBus& Bus(const std::string& port) {
    bus = std::make_unique<PtyBus>(port);
    bus->AddReader();
    EXPECT_TRUE(bus->Start());
    return *bus;
  }
  bool Contains(const std::string& event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  // Position of the first `event` at or after `from`; events.size() when absent.
  size_t IndexOf(const std::string& event, size_t from = 0) const {
    // `from` must not exceed the event count.
    auto it = std::find(events.begin() + static_cast<long>(from), events.end(), event);
    return static_cast<size_t>(it - events.begin());
  }

  ScopedTempHome home;
  ScopedLanguageRestore language;
  RecordingMessageBoxes boxes;
  Events events;
  LoggedSerial serial{events};
  PacketBuffer buffer;
  LoggedDiscovery discovery{events};
  std::unique_ptr<PtyBus> bus;
  // Declared last, so it is destroyed before the port and drives it uses. It is held by pointer so
  // a test can destroy it early and watch its shutdown.
  std::unique_ptr<CCommunication> connection = std::make_unique<CCommunication>(serial, buffer, discovery);
};

// Port index 2 opens COM3 and baud index 4 gives 115200. The logged "800" is 8 data bits with
// parity and stop-bit codes 0, which the line checks below read as 8N1.
TEST_F(Connection, PortIndexTwoBaudIndexFourOpensCom3At115200_8N1) {
  PtyBus& com3 = Bus("COM3");
  ASSERT_EQ(connection->OpenLink(LINK_SERIAL, 2, 4, 1, true), LINK_OPEN);
  EXPECT_TRUE(Contains("open COM3 2048/2048 events"));
  EXPECT_TRUE(Contains("configure 115200 800"));
  EXPECT_TRUE(Contains("mask 1"));
  EXPECT_TRUE(boxes.Messages().empty());
  EXPECT_EQ(connection->PortIndex(), 2);
  EXPECT_EQ(connection->DeviceId(), 1);
  EXPECT_EQ(connection->TestConnection(), 0);

  // The line itself, as the pty's other users see it (root may look past the
  // port's exclusive use).
  int fd = open(com3.SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  // Without access to the line, the logged calls above are all that can be checked.
  if (fd < 0) GTEST_SKIP() << "cannot inspect the line settings without root";
  termios line{};
  ASSERT_EQ(tcgetattr(fd, &line), 0);
  close(fd);
  EXPECT_EQ(cfgetospeed(&line), B115200);
  EXPECT_EQ(cfgetispeed(&line), B115200);
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(line.c_cflag & PARENB, 0u);
  EXPECT_EQ(line.c_cflag & CSTOPB, 0u);
}

TEST_F(Connection, UnusableLinkModeClosesTheOpenLinkAndOpensNothing) {
  Bus("COM1");
  ASSERT_EQ(connection->OpenLink(LINK_SERIAL, 0, 4, 1, true), LINK_OPEN);
  ASSERT_TRUE(serial.IsOpen());
  events.clear();
  // The mode is still recorded, but the only effect on the port is closing it, with no warning
  // shown.
  EXPECT_EQ(connection->OpenLink(2, 0, 4, 1, true), LINK_UNUSABLE);
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_EQ(connection->LinkMode(), 2);
  EXPECT_EQ(events, (Events{"close serial"}));
  EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(Connection, ComPortThatCannotBeOpened) {
  // COM5 points at a path that does not exist, so opening it fails.
  std::filesystem::create_symlink("/nonexistent/tty", PortMapDirectory() + "COM5");
  struct Case {
    int port;
    int baud;
  };
  // COM5 missing, COM9 (index 8) and a baud index past the table.
  for (Case c : {Case{4, 4}, Case{8, 4}, Case{-1, 0}, Case{4, 5}}) {
    boxes.Clear();
    EXPECT_EQ(connection->OpenLink(LINK_SERIAL, c.port, c.baud, 1, true), LINK_COM_FAILED) << c.port;
    EXPECT_FALSE(serial.IsOpen());
    auto shown = boxes.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"Failed to open Com Port");
    EXPECT_EQ(shown[0].caption, u"Veyra Control");
    EXPECT_EQ(shown[0].icon, MB_ICON_WARNING);
  }
  boxes.Clear();
  // With the last argument false the same failure shows no message.
  EXPECT_EQ(connection->OpenLink(LINK_SERIAL, 8, 4, 1, false), LINK_COM_FAILED);
  EXPECT_TRUE(boxes.Messages().empty());
  // `events` is never cleared here, so this also covers the index-8 cases in the loop: no open of
  // COM9 was logged.
  EXPECT_FALSE(Contains("open COM9 2048/2048 events"));
}

TEST_F(Connection, UsbLinkOpensTheReaderDrive) {
  SimReaderConfig config;
  config.id = 4;
  SimUsbDrive& drive = discovery.drives.AddReader("sdb", config);
  // The port and baud indexes do not stop the USB open, and device id 4 goes into every command
  // sent.
  ASSERT_EQ(connection->OpenLink(LINK_USB, 5, 3, 4, true), LINK_OPEN);
  EXPECT_TRUE(connection->UsbOpen());
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_EQ(connection->LinkMode(), LINK_USB);
  EXPECT_EQ(connection->TestConnection(), 0);
  EXPECT_EQ(drive.Reader().CommandLog().at(0).deviceId, 4);
}

TEST_F(Connection, NoUsbReader) {
  discovery.drives.AddNonReader("sdb");
  // A drive that is not a reader gives LINK_NO_USB_READER. A message is shown only when asked.
  EXPECT_EQ(connection->OpenLink(LINK_USB, 0, 0, 1, false), LINK_NO_USB_READER);
  EXPECT_TRUE(boxes.Messages().empty());
  EXPECT_EQ(connection->OpenLink(LINK_USB, 0, 0, 1, true), LINK_NO_USB_READER);
  auto shown = boxes.Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"Failed to open USB port.");
  EXPECT_EQ(shown[0].caption, ApplicationTitle());
  EXPECT_FALSE(connection->UsbOpen());
  // With no link open, commands fail without reaching any reader.
  EXPECT_EQ(connection->TestConnection(), RESULT_LINK_FAILURE);
}

TEST_F(Connection, NextOpenLinkClosesTheUsbReaderBeforeOpeningTheSerialPort) {
  discovery.drives.AddReader("sdb");
  Bus("COM1");
  ASSERT_EQ(connection->OpenLink(LINK_USB, 0, 0, 1, false), LINK_OPEN);
  events.clear();
  ASSERT_EQ(connection->OpenLink(LINK_SERIAL, 0, 4, 1, false), LINK_OPEN);
  EXPECT_FALSE(connection->UsbOpen());
  // IndexOf returns the event count when an event is absent, so this also fails if "close usb" was
  // never logged.
  EXPECT_LT(IndexOf("close usb"), IndexOf("open COM1 2048/2048 events"));
  EXPECT_EQ(connection->TestConnection(), 0);

  // A failed open leaves no link behind.
  ASSERT_EQ(connection->OpenLink(LINK_USB, 0, 0, 1, false), LINK_OPEN);
  // COM9 is not in the port map, and the USB link is already closed before the serial open fails,
  // so no link is left.
  EXPECT_EQ(connection->OpenLink(LINK_SERIAL, 8, 0, 1, false), LINK_COM_FAILED);
  EXPECT_FALSE(connection->UsbOpen());
  EXPECT_FALSE(serial.IsOpen());
}

TEST_F(Connection, DestructorClosesTheSerialPortThenTheUsbReader) {
  discovery.drives.AddReader("sdb");
  ASSERT_EQ(connection->OpenLink(LINK_USB, 0, 0, 1, false), LINK_OPEN);
  events.clear();
  connection.reset();
  // "close serial" is logged even though only the USB link was open, so the destructor closes the
  // serial port regardless, and before the USB reader.
  EXPECT_EQ(events, (Events{"close serial", "close usb"}));
}

}  // namespace
