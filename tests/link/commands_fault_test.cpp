// A reader that breaks the frame: every such answer ends the command as a
// link failure (3), leaves the caller's outputs alone and never writes past
// the packet buffer (the sanitizer build watches that).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "commands_fixture.h"

namespace {

struct FaultCase {
  const char* name;
  uint16_t code;
  Fault fault;
  // Runs the command with its output in `out` (at least IMAGE_SIZE bytes).
  std::function<int(CCommunication&, uint8_t* out)> run;
};

int ReadTemplateInto(CCommunication& c, uint8_t* out) {
  return c.ReadTemplate(1, 0, reinterpret_cast<FingerTemplate*>(out));
}
int GetDeviceInfoInto(CCommunication& c, uint8_t* out) {
  return c.GetDeviceInfo(reinterpret_cast<DeviceInfoBlock*>(out));
}
int WriteTemplateFrom(CCommunication& c, uint8_t*) {
  FingerTemplate fingerTemplate{};
  return c.WriteTemplate(1, 2, 0, fingerTemplate);
}
int FirmwareInto(CCommunication& c, uint8_t* out) { return c.GetFirmwareVersion(reinterpret_cast<uint32_t*>(out)); }

class CommandFaults : public OverBothLinks {
 protected:
  void ExpectLinkFailures(std::initializer_list<FaultCase> cases) {
    for (const FaultCase& c : cases) {
      SCOPED_TRACE(c.name);
      ScriptNext(c.code, c.fault);
      std::vector<uint8_t> out(IMAGE_SIZE, 0xEE);
      EXPECT_EQ(c.run(connection, out.data()), RESULT_LINK_FAILURE);
      EXPECT_EQ(out, std::vector<uint8_t>(IMAGE_SIZE, 0xEE));
      // The link is still usable for the next command.
      EXPECT_EQ(connection.TestConnection(), 0);
    }
  }
};

TEST_P(CommandFaults, BrokenRepliesAreLinkFailures) {
  ExpectLinkFailures({
      {"bad reply checksum", 0x112, Fault::BadChecksum(), FirmwareInto},
      {"wrong echoed code", 0x112, Fault::WrongCode(), FirmwareInto},
      {"data magic on a reply", 0x112, Fault::WrongMagic(), FirmwareInto},
      {"reply cut short", 0x112, Fault::CutShort(), FirmwareInto},
  });
}

TEST_P(CommandFaults, BrokenDataPacketsAreLinkFailures) {
  ExpectLinkFailures({
      {"template packet cut short", 0x206, Fault::CutShort(200).OnData(), ReadTemplateInto},
      {"template length field 600", 0x206, Fault::OversizeLength(600), ReadTemplateInto},
      {"device info length field 513", 0x20C, Fault::OversizeLength(513), GetDeviceInfoInto},
      {"device info bad checksum", 0x20C, Fault::BadChecksum().OnData(), GetDeviceInfoInto},
      {"device info wrong code", 0x20C, Fault::WrongCode().OnData(), GetDeviceInfoInto},
      {"reply magic on a data packet", 0x20C, Fault::WrongMagic().OnData(), GetDeviceInfoInto},
      {"write answer wrong code", 0x207, Fault::WrongCode().OnData(), WriteTemplateFrom},
      {"write answer length field 600", 0x207, Fault::OversizeLength(600), WriteTemplateFrom},
  });
}

// A reader that floods the line may still be sending when the next command
// goes out, so this one runs alone.
TEST_P(CommandFaults, LargestLengthFieldFails) {
  ScriptNext(0x206, Fault::OversizeLength(0xFFFF));
  FingerTemplate fingerTemplate;
  std::memset(&fingerTemplate, 0xEE, sizeof fingerTemplate);
  EXPECT_EQ(connection.ReadTemplate(1, 0, &fingerTemplate), RESULT_LINK_FAILURE);
  EXPECT_EQ(fingerTemplate.bytes[TEMPLATE_SIZE - 1], 0xEE);
}

TEST_P(CommandFaults, CutImageLeavesTheCallersImage) {
  ScriptNext(0x20D, Fault::CutShort(1000).OnData());
  std::vector<uint8_t> image(IMAGE_SIZE, 0xEE);
  EXPECT_EQ(connection.ReadImage(image.data()), RESULT_LINK_FAILURE);
  EXPECT_EQ(image, std::vector<uint8_t>(IMAGE_SIZE, 0xEE));
}

INSTANTIATE_TEST_SUITE_P(Links, CommandFaults, ::testing::Values(Link::Serial, Link::Usb), LinkName);

// Serial only: the connection test gives up after 2 s there, while a silent
// USB reader costs the full 300 polls (the bound is tested short in
// usb_exchange_test).
class SilentReader : public OverBothLinks {};

TEST_P(SilentReader, FailsTheConnectionTest) {
  ScriptNext(0x251, Fault::Silent());
  EXPECT_EQ(connection.TestConnection(), RESULT_LINK_FAILURE);
  EXPECT_EQ(connection.TestConnection(), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, SilentReader, ::testing::Values(Link::Serial), LinkName);

}  // namespace
