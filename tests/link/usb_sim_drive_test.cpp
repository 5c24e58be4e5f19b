// The simulated drive holds the host to the reader firmware's rules: a block
// with a wrong byte, direction or length is refused and never served; an
// ordinary USB stick refuses the vendor blocks; the search leaves drives that
// are not readers alone after identifying them.
#include <gtest/gtest.h>

#include <vector>

#include "link/communication.h"
#include "link/usb_exchange.h"
#include "reader-sim/sim_reader_discovery.h"
#include "reader-sim/sim_scsi_transport.h"
#include "support/recording_message_boxes.h"

namespace {

// One vendor block as a test sends it. A cdb shorter than six bytes is padded with zeros by Send,
// so {0xEF, 0x12} stands for a full six-byte block.
struct Block {
  const char* name;
  std::vector<uint8_t> cdb;
  ScsiDirection direction;
  uint32_t length;
};

// The length is a local copy, so whatever the drive writes back to it is dropped. A zero-length
// block passes a null data pointer, as a block with no data stage would.
bool Send(SimUsbDrive& drive, const Block& block, uint8_t* data) {
  uint8_t cdb[6] = {};
  std::copy(block.cdb.begin(), block.cdb.end(), cdb);
  uint32_t length = block.length;
  return drive.Execute(cdb, block.direction, block.length ? data : nullptr, length, 300);
}

// A valid command packet for the drive's reader.
std::vector<uint8_t> CommandPacket(uint16_t code) {
  // Returns the whole PACKET_BUFFER_SIZE bytes. Each block then sends only its own length from the
  // front.
  PacketBuffer packet;
  InitPacket(packet, code, 1, true);
  SetChecksum(packet, true);
  return {packet.bytes, packet.bytes + PACKET_BUFFER_SIZE};
}

TEST(SimUsbDriveChecks, MalformedBlocksAreRefusedAndNotServed) {
  using D = ScsiDirection;
  // Worked sizes: the over-522 case announces 0x020B = 523 in cdb[4..5] and sends 523. The first
  // data packet case announces 0x1A = 26 but sends 27. The last data packet case has 9 bytes,
  // fewer than a header.
  const Block blocks[] = {
      {"not the vendor opcode", {0x12, 0x11, 0, 0, 0x1A, 0}, D::Out, 26},
      {"unknown vendor block", {0xEF, 0x17, 0, 0, 0, 0}, D::In, 26},
      {"identify request without its 04", {0xEF, 0x01, 0, 0, 0, 0}, D::Out, 0},
      {"identify request with data", {0xEF, 0x01, 0x04, 0, 0, 0}, D::Out, 4},
      {"identify status read as 8 bytes", {0xEF, 0x02, 0, 0, 0, 0}, D::In, 8},
      {"identify status sent", {0xEF, 0x02, 0, 0, 0, 0}, D::Out, 4},
      {"identify record longer than announced", {0xEF, 0x03, 0, 0, 0, 0}, D::In, 33},
      {"command packet, byte 2 set", {0xEF, 0x11, 1, 0, 0x1A, 0}, D::Out, 26},
      {"command packet, byte 3 set", {0xEF, 0x11, 0, 1, 0x1A, 0}, D::Out, 26},
      {"command packet, byte 4 not 26", {0xEF, 0x11, 0, 0, 0x1B, 0}, D::Out, 26},
      {"command packet, byte 5 set", {0xEF, 0x11, 0, 0, 0x1A, 1}, D::Out, 26},
      {"command packet of 25 bytes", {0xEF, 0x11, 0, 0, 0x1A, 0}, D::Out, 25},
      {"command packet read", {0xEF, 0x11, 0, 0, 0x1A, 0}, D::In, 26},
      {"data packet longer than its block says", {0xEF, 0x13, 0, 0, 0x1A, 0}, D::Out, 27},
      {"data packet over 522 bytes", {0xEF, 0x13, 0, 0, 0x0B, 0x02}, D::Out, 523},
      {"data packet under a header", {0xEF, 0x13, 0, 0, 0x09, 0}, D::Out, 9},
      {"reply with a stray byte", {0xEF, 0x12, 0, 0, 0, 1}, D::In, 26},
      {"reply of 24 bytes", {0xEF, 0x12, 0, 0, 0, 0}, D::In, 24},
      {"data header of 26 bytes", {0xEF, 0x15, 0, 0, 0, 0}, D::In, 26},
      {"data body before any header", {0xEF, 0x14, 0, 0, 0, 0}, D::In, 26},
      {"image one byte short", {0xEF, 0x16, 0, 0, 0, 0}, D::In, IMAGE_SIZE - 1},
  };
  std::vector<uint8_t> data = CommandPacket(0x20C);
  // The data holds a valid command packet padded to IMAGE_SIZE, so every length in the table has a
  // buffer behind it. Any refusal then comes from the block itself, not from the packet's
  // contents.
  data.resize(IMAGE_SIZE);
  for (const Block& block : blocks) {
    SCOPED_TRACE(block.name);
    // A fresh drive for each block, so no earlier block's state changes the verdict. The drive
    // records one refused call, and its reader sees no command.
    SimUsbDrive drive;
    EXPECT_FALSE(Send(drive, block, data.data()));
    ASSERT_EQ(drive.Calls().size(), 1u);
    EXPECT_TRUE(drive.Calls()[0].refused);
    EXPECT_TRUE(drive.Reader().CommandCodes().empty());
  }
}

// After a header, the body must be fetched with exactly the length that the
// header announced.
TEST(SimUsbDriveChecks, DataBodyLengthMustMatchTheHeader) {
  SimUsbDrive drive;
  std::vector<uint8_t> data = CommandPacket(0x20C);
  using D = ScsiDirection;
  ASSERT_TRUE(Send(drive, {"command", {0xEF, 0x11, 0, 0, 0x1A, 0}, D::Out, 26}, data.data()));
  ASSERT_TRUE(Send(drive, {"reply", {0xEF, 0x12}, D::In, 26}, data.data()));
  // The header is read into the first 8 bytes of data, so its length field can be read at
  // OFFSET_LENGTH just after.
  ASSERT_TRUE(Send(drive, {"header", {0xEF, 0x15}, D::In, 8}, data.data()));
  // The length field is little-endian, and the body is that length plus two. If the header
  // announces 24, only a 26-byte body is accepted.
  uint32_t rest = (data[OFFSET_LENGTH] | (data[OFFSET_LENGTH + 1] << 8)) + 2u;
  EXPECT_FALSE(Send(drive, {"body", {0xEF, 0x14}, D::In, rest + 1}, data.data() + 8));
  EXPECT_FALSE(Send(drive, {"body", {0xEF, 0x14}, D::In, rest - 1}, data.data() + 8));
  EXPECT_TRUE(Send(drive, {"body", {0xEF, 0x14}, D::In, rest}, data.data() + 8));
}

TEST(SimUsbDriveChecks, UsbStickRefusesEveryVendorBlock) {
  SimReaderDiscovery discovery;
  // The stick is added through the search but driven directly, without any search run.
  SimUsbDrive& stick = discovery.AddNonReader("sdb");
  std::vector<uint8_t> data = CommandPacket(0x251);
  for (const Block& block : {Block{"identify request", {0xEF, 0x01, 0x04}, ScsiDirection::Out, 0},
                             Block{"identify status", {0xEF, 0x02}, ScsiDirection::In, 4},
                             Block{"command packet", {0xEF, 0x11, 0, 0, 0x1A}, ScsiDirection::Out, 26}}) {
    EXPECT_FALSE(Send(stick, block, data.data())) << block.name;
  }
  uint8_t record[USB_IDENTIFY_RECORD_SIZE];
  SimScsiTransport handle(stick);
  // The stick refuses the identify request, so identification ends with a transfer failure rather
  // than a status from the drive.
  EXPECT_EQ(UsbIdentify(&handle, record), USB_IDENTIFY_TRANSFER_FAILED);
}

// The search identifies each drive and sends nothing else to one that is
// not a reader: no command packet, no data packet, however the link is then
// used.
TEST(SimUsbDriveChecks, DrivesThatAreNoReadersGetOnlyTheIdentifyBlocks) {
  SimReaderDiscovery discovery;
  SimUsbDrive& stick = discovery.AddNonReader("sdb");
  SimUsbDrive& foreign = discovery.AddForeignDevice("sdc");
  SimUsbDrive& reader = discovery.AddReader("sdd", {.id = 3, .users = 1});
  CSerial serial;
  PacketBuffer buffer;
  CCommunication connection(serial, buffer, discovery);
  RecordingMessageBoxes boxes;
  // OpenLink runs the search over all three drives before the test connection and the template
  // write use the link.
  ASSERT_EQ(connection.OpenLink(LINK_USB, 0, 0, 3, true), LINK_OPEN);
  ASSERT_EQ(connection.TestConnection(), 0);
  FingerTemplate fingerTemplate{};
  ASSERT_EQ(connection.WriteTemplate(9, 0, 1, fingerTemplate), RESULT_OK);

  // The stick refuses the identify request, so it receives that one block and nothing more.
  ASSERT_EQ(stick.Calls().size(), 1u);
  EXPECT_EQ(stick.Calls()[0].cdb[1], 0x01);
  std::vector<uint8_t> opcodes;
  for (const ScsiCall& call : foreign.Calls()) {
    opcodes.push_back(call.cdb[1]);
    // The foreign device gets the three identify blocks in order, and none of them carries
    // outgoing data.
    EXPECT_FALSE(call.direction == ScsiDirection::Out && call.length > 0) << "block EF " << int(call.cdb[1]);
  }
  EXPECT_EQ(opcodes, (std::vector<uint8_t>{0x01, 0x02, 0x03}));
  EXPECT_TRUE(foreign.Reader().CommandCodes().empty());
  // The template write reaches the reader as a data packet, and none of the reader's blocks are
  // refused.
  EXPECT_FALSE(reader.CallsOf(0x13).empty());
  for (const ScsiCall& call : reader.Calls()) EXPECT_FALSE(call.refused) << "block EF " << int(call.cdb[1]);
}

}  // namespace
