// The USB link against the simulated drive: polling through 0xAF filler,
// the command blocks and time-out values, oversize and cut answers, and the
// search for the reader among the drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "link/usb_exchange.h"
#include "usb_commands.h"
#include "protocol/reader_commands.h"
#include "reader-sim/sim_reader_discovery.h"
#include "reader-sim/sim_scsi_transport.h"

namespace {

// Each OP_ value is the second byte (cdb[1]) of a vendor block: the drive records and picks out
// blocks by it, and the tamper hook and FixedAnswerDrive key on it.
constexpr uint8_t OP_COMMAND = 0x11;
constexpr uint8_t OP_REPLY = 0x12;
constexpr uint8_t OP_DATA_PACKET = 0x13;
constexpr uint8_t OP_DATA_BODY = 0x14;
constexpr uint8_t OP_DATA_HEADER = 0x15;
constexpr uint8_t OP_IMAGE = 0x16;

// The simulated drive, with a hook that may rewrite what a data-in block
// brought back.
class TamperedTransport : public IScsiTransport {
 public:
  // The drive is wrapped in a SimScsiTransport, so every block still goes through the simulated
  // drive's checks before the hook sees it.
  explicit TamperedTransport(SimUsbDrive& drive) : inner(drive) {}
  bool Execute(const uint8_t (&cdb)[6], ScsiDirection direction, uint8_t* data, uint32_t& length,
               uint32_t timeoutSeconds) override {
    bool ok = inner.Execute(cdb, direction, data, length, timeoutSeconds);
    // The hook runs only on data-in blocks that the drive served. It gets the length by reference,
    // so it can change the bytes and the count that the caller sees.
    if (ok && direction == ScsiDirection::In && tamper) tamper(cdb[1], data, length);
    return ok;
  }
  // Empty by default, which leaves the transport a plain pass-through. Its first argument is
  // cdb[1] of the block.
  std::function<void(uint8_t opcode, uint8_t* data, uint32_t& length)> tamper;

 private:
  SimScsiTransport inner;
};

// Members are built in declaration order: the drive first, then the transport around it, then the
// buffer, then the commands that use both. Reordering them would hand a constructor an object that
// is not built yet.
class UsbLink : public ::testing::Test {
 protected:
  // Polls at the real pace but gives up early, so a test of the bound stays quick.
  UsbLink() : drive(Config()), transport(drive), commands(transport, buffer, UsbPolling{5, 100}) {}

  // Reader id 1 with two users.
  static SimReaderConfig Config() {
    SimReaderConfig config;
    config.id = 1;
    config.users = 2;
    return config;
  }
  // Puts the fault on the next call of that command code by taking its current call count plus
  // one. If the code has run twice, the fault lands on the third call, so each loop pass in a test
  // damages only its own exchange.
  void ScriptNext(uint16_t code, const Fault& fault) {
    drive.Reader().Script(code, drive.Reader().CallCount(code) + 1, fault);
  }

  SimUsbDrive drive;
  TamperedTransport transport;
  PacketBuffer buffer;
  UsbCommands commands;
};

// Two filler polls come before the real reply, so the reply block is fetched 2 + 1 = 3 times.
TEST_F(UsbLink, FillerKeepsThePollGoingUntilTheReply) {
  drive.SetFillerPolls(2);
  uint32_t version = 0;
  EXPECT_EQ(commands.GetFirmwareVersion(&version), RESULT_OK);
  EXPECT_EQ(version, drive.Reader().FirmwareVersion());
  EXPECT_EQ(drive.CallsOf(OP_REPLY).size(), 3u);
}

TEST_F(UsbLink, ReplyAllFillerButOneByteEndsThePollAndFailsTheCheck) {
  // Every reply is filled with filler except byte 7. It no longer reads as filler, so polling
  // stops after one fetch, and the packet check then rejects it.
  transport.tamper = [](uint8_t opcode, uint8_t* data, uint32_t&) {
    if (opcode != OP_REPLY) return;
    std::memset(data, USB_FILLER, COMMAND_PACKET_SIZE);
    data[7] = 0x00;
  };
  EXPECT_EQ(commands.TestConnection(), RESULT_LINK_FAILURE);
  EXPECT_EQ(drive.CallsOf(OP_REPLY).size(), 1u);
}

TEST_F(UsbLink, ReplyPollGivesUpAtItsBound) {
  // 50 filler polls exceed the bound of 5, so the exchange fails after exactly 5 reply fetches.
  drive.SetFillerPolls(50);
  EXPECT_EQ(commands.InitDevice(), RESULT_LINK_FAILURE);
  EXPECT_EQ(drive.CallsOf(OP_REPLY).size(), 5u);
}

TEST_F(UsbLink, DataHeaderPollGivesUpAtItsBound) {
  // Every data header comes back as pure filler, so the header poll hits its bound and the body is
  // never fetched. The 0xEE pattern then shows the output block was not written.
  transport.tamper = [](uint8_t opcode, uint8_t* data, uint32_t& length) {
    if (opcode == OP_DATA_HEADER) std::memset(data, USB_FILLER, length);
  };
  DeviceInfoBlock block;
  std::memset(&block, 0xEE, sizeof block);
  EXPECT_EQ(commands.GetDeviceInfo(&block), RESULT_LINK_FAILURE);
  EXPECT_EQ(drive.CallsOf(OP_DATA_HEADER).size(), 5u);
  EXPECT_TRUE(drive.CallsOf(OP_DATA_BODY).empty());
  EXPECT_EQ(block.deviceId, 0xEE);
}

// The connection test waits 1500 s for its reply and 300 s for its command block. GetDeviceInfo
// waits 300 s per reply and 15000 s for the 8-byte data header, and its body asks for the
// announced length plus two.
TEST_F(UsbLink, TimeOutValuesOfTheBlocks) {
  ASSERT_EQ(commands.TestConnection(), 0);
  for (const ScsiCall& call : drive.CallsOf(OP_REPLY)) EXPECT_EQ(call.timeoutSeconds, 1500u);
  EXPECT_EQ(drive.CallsOf(OP_COMMAND).at(0).timeoutSeconds, 300u);

  drive.ClearCalls();
  DeviceInfoBlock block{};
  ASSERT_EQ(commands.GetDeviceInfo(&block), RESULT_OK);
  for (const ScsiCall& call : drive.CallsOf(OP_REPLY)) EXPECT_EQ(call.timeoutSeconds, 300u);
  EXPECT_EQ(drive.CallsOf(OP_DATA_HEADER).at(0).timeoutSeconds, 15000u);
  EXPECT_EQ(drive.CallsOf(OP_DATA_HEADER).at(0).length, 8u);
  EXPECT_EQ(drive.CallsOf(OP_DATA_BODY).at(0).length, 24u + 2);  // result, error and the 20-byte block
}

TEST_F(UsbLink, DataPacketBlockCarriesThePacketLength) {
  FingerTemplate fingerTemplate{};
  // The packet length is split over cdb[4] (low byte) and cdb[5] (high byte): 0x02 + 0x02 × 256 =
  // 514. The command block carries its 26-byte size the same way.
  ASSERT_EQ(commands.WriteTemplate(5, 0, 1, fingerTemplate), RESULT_OK);
  auto blocks = drive.CallsOf(OP_DATA_PACKET);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].direction, ScsiDirection::Out);
  EXPECT_EQ(blocks[0].length, 514u);
  EXPECT_EQ(blocks[0].cdb[4], 0x02);
  EXPECT_EQ(blocks[0].cdb[5], 0x02);
  EXPECT_EQ(drive.CallsOf(OP_COMMAND).at(0).cdb[4], 26);

  drive.ClearCalls();
  DeviceInfoBlock block{};
  ASSERT_EQ(commands.GetDeviceInfo(&block), RESULT_OK);
  ASSERT_EQ(commands.SetDeviceInfo(block), RESULT_OK);
  // SetDeviceInfo sends a 30-byte data packet, so the low byte is 30 and the high byte 0.
  EXPECT_EQ(drive.CallsOf(OP_DATA_PACKET).at(0).cdb[4], 30);
  EXPECT_EQ(drive.CallsOf(OP_DATA_PACKET).at(0).cdb[5], 0);
}

// Damaged or unfinished answers end as link failures and leave outputs alone.
TEST_F(UsbLink, DamagedDataPacketsFail) {
  struct Case {
    const char* name;
    Fault fault;
  };
  // The first two cases fault the length field itself. The rest fault the data stage with
  // .OnData().
  const Case cases[] = {
      {"length field over 512", Fault::OversizeLength(600)},
      {"length field 0xFFFF", Fault::OversizeLength(0xFFFF)},
      {"cut short", Fault::CutShort(100).OnData()},
      {"bad checksum", Fault::BadChecksum().OnData()},
      {"wrong echoed code", Fault::WrongCode().OnData()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case scripts a fault on the next 0x206 call only, so earlier passes leave no fault
    // behind.
    ScriptNext(0x206, c.fault);
    FingerTemplate fingerTemplate;
    std::memset(&fingerTemplate, 0xEE, sizeof fingerTemplate);
    EXPECT_EQ(commands.ReadTemplate(1, 0, &fingerTemplate), RESULT_LINK_FAILURE);
    // Checking the first and last byte of the 0xEE fill shows that no part of the template was
    // written.
    EXPECT_EQ(fingerTemplate.bytes[0], 0xEE);
    EXPECT_EQ(fingerTemplate.bytes[TEMPLATE_SIZE - 1], 0xEE);
  }
}

TEST_F(UsbLink, FailedTransfersFail) {
  // Failing the first command block ends the exchange before any reply is polled.
  drive.FailCall(OP_COMMAND, 1);
  EXPECT_EQ(commands.TestConnection(), RESULT_LINK_FAILURE);
  EXPECT_TRUE(drive.CallsOf(OP_REPLY).empty());

  drive.FailCall(OP_IMAGE, 1);
  // The 0xEE fill must survive whole, so a failed image block writes nothing to the caller's
  // buffer.
  std::vector<uint8_t> image(IMAGE_SIZE, 0xEE);
  EXPECT_EQ(commands.ReadImage(image.data()), RESULT_LINK_FAILURE);
  EXPECT_EQ(image, std::vector<uint8_t>(IMAGE_SIZE, 0xEE));
}

// A drive that hands out fixed blocks, for answers the simulated reader never
// gives: a well-formed data packet too short for the payload asked for.
class FixedAnswerDrive : public IScsiTransport {
 public:
  // Answers are looked up with operator[]. An opcode with no entry gets an empty vector and so
  // moves 0 bytes.
  std::map<uint8_t, std::vector<uint8_t>> answers;  // by block opcode
  bool Execute(const uint8_t (&cdb)[6], ScsiDirection direction, uint8_t* data, uint32_t& length,
               uint32_t) override {
    // Data-out blocks are accepted and dropped; only data-in blocks get a fixed answer.
    if (direction == ScsiDirection::Out) return true;
    const std::vector<uint8_t>& answer = answers[cdb[1]];
    // The length moved is the smaller of what was asked and what is stored, like a short transfer.
    length = std::min<uint32_t>(length, static_cast<uint32_t>(answer.size()));
    std::memcpy(data, answer.data(), length);
    return true;
  }
};

TEST(UsbReadCommand, DataPacketTooShortForItsPayloadFails) {
  PacketBuffer packet;
  InitPacket(packet, 0x20C, 1, true);
  packet.SetU16(OFFSET_MAGIC, MAGIC_REPLY);
  SetChecksum(packet, true);
  FixedAnswerDrive drive;
  // A well-formed reply with a correct checksum, so the exchange gets past the reply stage and
  // reaches the data stage.
  drive.answers[OP_REPLY].assign(packet.bytes, packet.bytes + COMMAND_PACKET_SIZE);

  InitPacket(packet, 0x20C, 1, false);
  packet.SetU16(OFFSET_MAGIC, MAGIC_DATA_IN);
  packet.SetU16(OFFSET_LENGTH, 4);  // result and error only: no device information block
  SetChecksum(packet, false);
  drive.answers[OP_DATA_HEADER].assign(packet.bytes, packet.bytes + PACKET_HEADER_SIZE);
  // The body is the 6 bytes after the header: the 4 announced bytes plus two. That packet is
  // well-formed, but far shorter than the device information block that GetDeviceInfo must copy
  // out.
  drive.answers[OP_DATA_BODY].assign(packet.bytes + PACKET_HEADER_SIZE, packet.bytes + PACKET_HEADER_SIZE + 6);

  PacketBuffer buffer;
  // The reply is ready at once, so the polling bound is never reached here.
  UsbCommands commands(drive, buffer, UsbPolling{5, 0});
  DeviceInfoBlock block;
  std::memset(&block, 0xEE, sizeof block);
  EXPECT_EQ(commands.GetDeviceInfo(&block), RESULT_LINK_FAILURE);
  EXPECT_EQ(block.baudCode, 0xEE);
  EXPECT_EQ(block.reserved[9], 0xEE);
}

TEST(UsbIdentify, ReportsStatusAndFailures) {
  uint8_t record[USB_IDENTIFY_RECORD_SIZE] = {};
  // A null handle gives status 3 without any block being sent.
  EXPECT_EQ(UsbIdentify(nullptr, record), 3);

  SimUsbDrive busy;
  busy.SetIdentifyStatus(5);
  SimScsiTransport busyHandle(busy);
  // A status reported by the drive comes back unchanged as the result.
  EXPECT_EQ(UsbIdentify(&busyHandle, record), 5);

  // Each fresh drive fails one of the three identify blocks on its first call, and every one of
  // them must end in status 8.
  for (uint8_t opcode : {0x01, 0x02, 0x03}) {
    SimUsbDrive failing;
    failing.FailCall(opcode, 1);
    SimScsiTransport handle(failing);
    EXPECT_EQ(UsbIdentify(&handle, record), 8) << "block EF " << int(opcode);
  }
}

TEST(UsbIdentify, LongRecordIsCutToTheBuffer) {
  SimUsbDrive drive;
  // The stored record is longer than the caller's buffer. The record block asks for
  // USB_IDENTIFY_RECORD_SIZE bytes only, and the marker at offset 16 still lands inside it.
  drive.SetIdentifyRecord(SimUsbDrive::Record("Q27", 16, 200));
  SimScsiTransport handle(drive);
  uint8_t record[USB_IDENTIFY_RECORD_SIZE] = {};
  EXPECT_EQ(UsbIdentify(&handle, record), 0);
  EXPECT_EQ(drive.CallsOf(0x03).at(0).length, USB_IDENTIFY_RECORD_SIZE);
  EXPECT_TRUE(IsReaderRecord(record));
}

TEST(UsbIdentify, WhichRecordsNameAReader) {
  struct Case {
    const char* text;
    size_t at;
    bool reader;
  };
  // Each marker text must be complete at offset 16, or the shorter one at offset 0. The same text
  // at offset 8, a text missing its last character, or an empty record does not name a reader.
  const Case cases[] = {
      {"Q27", 16, true},     {"Q27", 0, true},       {"VELMORAX", 16, true}, {"VELMORAX", 8, false},
      {"Q27", 8, false},     {"Q2", 16, false},      {"VELMORA", 16, false}, {"", 0, false},
  };
  for (const Case& c : cases) {
    SimUsbDrive drive;
    drive.SetIdentifyRecord(SimUsbDrive::Record(c.text, c.at));
    SimScsiTransport handle(drive);
    uint8_t record[USB_IDENTIFY_RECORD_SIZE] = {};
    ASSERT_EQ(UsbIdentify(&handle, record), 0);
    EXPECT_EQ(IsReaderRecord(record), c.reader) << c.text << " at " << c.at;
  }
}

TEST(OpenUsbReader, TakesTheFirstReaderAndPassesOverTheRest) {
  SimReaderDiscovery discovery;
  // The search goes through the drives in the order they were added. It passes over sda (cannot be
  // opened), sdb (not a reader) and sdc (identify status 5), then takes sdd.
  discovery.AddUnopenable("sda");
  discovery.AddNonReader("sdb");
  discovery.AddReader("sdc").SetIdentifyStatus(5);
  SimReaderConfig first;
  first.id = 7;
  discovery.AddReader("sdd", first);
  SimReaderConfig second;
  second.id = 8;
  discovery.AddReader("sde", second);

  std::unique_ptr<IScsiTransport> handle;
  ASSERT_TRUE(OpenUsbReader(discovery, handle, 0));
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(discovery.OpenedDrives().back(), "sdd");
  // Once a reader is found the search stops, so sde never receives a block.
  EXPECT_EQ(discovery.Drive("sde")->Calls().size(), 0u);

  PacketBuffer buffer;
  CUsbExchange exchange(*handle, buffer);
  InitPacket(buffer, 0x251, 0, true);
  SetChecksum(buffer, true);
  // A command sent through the returned handle reaches sdd's reader, which shows that the handle
  // is that drive.
  ASSERT_TRUE(exchange.SendCommandPacket(0x251));
  EXPECT_EQ(discovery.Drive("sdd")->Reader().CallCount(0x251), 1);

  // Closing the handle also resets the caller's pointer to null.
  CloseDeviceHandle(handle);
  EXPECT_EQ(handle, nullptr);
}

TEST(OpenUsbReader, NoReaderAmongTheDrives) {
  SimReaderDiscovery discovery;
  discovery.AddNonReader("sdb");
  discovery.AddUnopenable("sr0");
  std::unique_ptr<IScsiTransport> handle;
  // With no reader the search reports failure and leaves the handle null.
  EXPECT_FALSE(OpenUsbReader(discovery, handle, 1));
  EXPECT_EQ(handle, nullptr);
}

}  // namespace
