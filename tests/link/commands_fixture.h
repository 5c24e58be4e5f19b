#pragma once
// A connection to one simulated reader, over a pty (serial link) or over the
// in-process SCSI transport (USB link), for tests that run over both.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "link/communication.h"
#include "reader-sim/reader_sim.h"
#include "reader-sim/sim_reader_discovery.h"
#include "support/temp_home.h"

enum class Link { Serial, Usb };

inline std::string LinkName(const ::testing::TestParamInfo<Link>& info) {
  return info.param == Link::Serial ? "Serial" : "Usb";
}

inline SimReaderConfig StandardReader() {
  SimReaderConfig config;
  config.id = 1;
  config.password = "1234";
  config.users = 3;
  return config;
}

class OverBothLinks : public ::testing::TestWithParam<Link> {
 protected:
  void SetUp() override {
    if (GetParam() == Link::Serial) {
      bus = std::make_unique<PtyBus>("COM1");
      ASSERT_TRUE(bus->Ok());
      reader = &bus->AddReader(StandardReader());
      ASSERT_TRUE(bus->Start());
      ASSERT_EQ(connection.OpenLink(LINK_SERIAL, 0, 4, 1, false), LINK_OPEN);
    } else {
      drive = &discovery.AddReader("sdb", StandardReader());
      reader = &drive->Reader();
      ASSERT_EQ(connection.OpenLink(LINK_USB, 0, 0, 1, false), LINK_OPEN);
    }
  }

  SimReader& Reader() { return *reader; }
  // Refuses the next packet of `code` with `error`.
  void RefuseNext(uint16_t code, uint16_t error) { reader->ScriptError(code, reader->CallCount(code) + 1, error); }
  void ScriptNext(uint16_t code, const Fault& fault) { reader->Script(code, reader->CallCount(code) + 1, fault); }
  SimCommand LastCommand() {
    auto log = reader->CommandLog();
    return log.empty() ? SimCommand{} : log.back();
  }

  ScopedTempHome home;  // before the bus: the port map lives there
  CSerial serial;
  PacketBuffer buffer;
  SimReaderDiscovery discovery;
  std::unique_ptr<PtyBus> bus;
  CCommunication connection{serial, buffer, discovery};
  SimReader* reader = nullptr;
  SimUsbDrive* drive = nullptr;  // the USB link's drive
};
