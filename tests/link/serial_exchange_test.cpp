/*
 * Drives CSerialExchange over a real CSerial port in two ways: against the reader simulator on a
 * pty bus, and against a PtyPeer that the test answers itself for byte-exact cases.
 * RecordingSerial wraps the port and logs each transfer's direction, length and time-out, so tests
 * compare that log with an expected W/R sequence instead of waiting out long budgets. The exchange
 * reads and writes through the packet buffer inside GuardedBuffer, so every test can check that
 * nothing spilled past it. Each Send call is preceded by building the frame into that buffer, and
 * warnings are caught by RecordingMessageBoxes.
 */
#include "link/serial_exchange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <vector>

#include "link/pty_peer.h"
#include "platform/ticks.h"
#include "reader-sim/reader_sim.h"
#include "support/language.h"
#include "support/recording_message_boxes.h"
#include "support/temp_home.h"

namespace {

constexpr uint16_t CONNECTION_TEST = 0x251;
constexpr uint16_t READ_TEMPLATE = 0x206;
constexpr uint16_t SET_INFO = 0x20B;
constexpr uint16_t GET_INFO = 0x20C;
constexpr uint16_t READ_IMAGE = 0x20D;

// One recorded transfer; the defaulted equality lets EXPECT_EQ compare whole vectors of them.
struct Transfer {
  bool write;
  uint32_t length;
  uint32_t timeoutMs;
  bool operator==(const Transfer&) const = default;
};
// Shorthands for the expected log: W(26, 15000) is a 26-byte write with a 15000 ms budget, and R
// is the same for a read.
Transfer W(uint32_t length, uint32_t timeoutMs) { return {true, length, timeoutMs}; }
Transfer R(uint32_t length, uint32_t timeoutMs) { return {false, length, timeoutMs}; }

// The real port, noting what each transfer asked for: the long time-outs are
// checked without waiting for them.
class RecordingSerial : public CSerial {
 public:
  uint32_t Write(const uint8_t* data, uint32_t length, uint32_t* bytesWritten, SerialCompletion* record,
                 uint32_t timeoutMs) override {
    // Logged before delegating, so a transfer that fails still appears in the log.
    transfers.push_back(W(length, timeoutMs));
    return CSerial::Write(data, length, bytesWritten, record, timeoutMs);
  }
  uint32_t Read(uint8_t* buffer, uint32_t length, uint32_t* bytesRead, SerialCompletion* record,
                uint32_t timeoutMs) override {
    transfers.push_back(R(length, timeoutMs));
    return CSerial::Read(buffer, length, bytesRead, record, timeoutMs);
  }
  std::vector<Transfer> transfers;
};

// The packet buffer between guard bytes, so a write past it shows.
struct GuardedBuffer {
  // Both guard regions start as 0xCC, and Intact reports false as soon as any guard byte differs.
  GuardedBuffer() {
    std::memset(before, 0xCC, sizeof before);
    std::memset(after, 0xCC, sizeof after);
  }
  bool Intact() const {
    for (uint8_t b : before)
      if (b != 0xCC) return false;
    for (uint8_t b : after)
      if (b != 0xCC) return false;
    return true;
  }
  uint8_t before[32];
  PacketBuffer buffer;
  // Members keep their declaration order, so this large trailing guard lies after the buffer and
  // catches an overrun driven by an oversize length field.
  uint8_t after[1024];
};

// Fills the buffer as a command frame. The length field counts the parameter bytes, and the
// checksum is set last because it covers what was written before it.
void BuildCommand(PacketBuffer& buffer, uint16_t code, uint8_t deviceId, const std::vector<uint8_t>& params = {}) {
  InitPacket(buffer, code, deviceId, true);
  buffer.SetU16(OFFSET_LENGTH, static_cast<uint16_t>(params.size()));
  if (!params.empty()) std::memcpy(buffer.bytes + OFFSET_PARAMS, params.data(), params.size());
  SetChecksum(buffer, true);
}

void BuildData(PacketBuffer& buffer, uint16_t code, uint8_t deviceId, const std::vector<uint8_t>& data) {
  InitPacket(buffer, code, deviceId, false);
  buffer.SetU16(OFFSET_LENGTH, static_cast<uint16_t>(data.size()));
  if (!data.empty()) std::memcpy(buffer.bytes + OFFSET_PARAMS, data.data(), data.size());
  SetChecksum(buffer, false);
}

// Builds a reply frame as the reader would send it: magic, code and result, with the frame
// checksum over the bytes before COMMAND_CHECKSUM_OFFSET stored at that offset. The vector is
// COMMAND_PACKET_SIZE bytes long.
std::vector<uint8_t> ReplyBytes(uint16_t code, uint16_t result, uint16_t magic = MAGIC_REPLY) {
  PacketBuffer reply;
  reply.SetU16(OFFSET_MAGIC, magic);
  reply.SetU16(OFFSET_CODE, code);
  reply.SetU16(OFFSET_RESULT, result);
  reply.SetU16(COMMAND_CHECKSUM_OFFSET, FrameChecksum(reply.bytes, COMMAND_CHECKSUM_OFFSET));
  return {reply.bytes, reply.bytes + COMMAND_PACKET_SIZE};
}

// Builds a data packet from the reader: header, payload, then a two-byte checksum over both. With
// an empty payload only the header and checksum remain, which gives the ten bytes that
// EmptyDataPacketIsTenBytesBothWays expects.
std::vector<uint8_t> DataBytes(uint16_t code, const std::vector<uint8_t>& data) {
  PacketBuffer packet;
  packet.SetU16(OFFSET_MAGIC, MAGIC_DATA_IN);
  packet.SetU16(OFFSET_CODE, code);
  packet.SetU16(OFFSET_LENGTH, static_cast<uint16_t>(data.size()));
  if (!data.empty()) std::memcpy(packet.bytes + PACKET_HEADER_SIZE, data.data(), data.size());
  packet.SetU16(PACKET_HEADER_SIZE + data.size(), FrameChecksum(packet.bytes, PACKET_HEADER_SIZE + data.size()));
  return {packet.bytes, packet.bytes + PACKET_HEADER_SIZE + data.size() + 2};
}

// A user id, then further parameter bytes.
std::vector<uint8_t> UserParams(uint32_t userId, uint8_t finger) {
  // The id goes low byte first, so UserParams(1, 0) gives {1, 0, 0, 0, 0}.
  return {uint8_t(userId), uint8_t(userId >> 8), uint8_t(userId >> 16), uint8_t(userId >> 24), finger};
}

// Requires exactly one box, so a second warning for the same failure also fails the test.
void ExpectWarning(const std::vector<RecordedMessage>& messages, const std::u16string& text) {
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, text);
  EXPECT_EQ(messages[0].caption, u"Communication Error");
  EXPECT_EQ(messages[0].icon, MB_ICON_WARNING);
  EXPECT_EQ(messages[0].buttons, MB_BUTTONS_OK);
}

// ---------------------------------------------------------------------------
// Against the reader simulator on its pty bus, opened as COM1.

class SerialExchangeSimTest : public ::testing::Test {
 protected:
  // The simulated reader must exist and the bus must be running before the port opens; a failing
  // assertion here stops the test before any exchange.
  void SetUp() override {
    ASSERT_TRUE(UseEnglish());
    ASSERT_TRUE(bus.Ok());
    // Reader with device id 1, the id that every command in these tests is addressed to.
    reader = &bus.AddReader({.id = 1, .users = 2});
    ASSERT_TRUE(bus.Start());
    // As the connection manager opens a reader port.
    ASSERT_EQ(port.Open("COM1", 2048, 2048, true), SERIAL_OK);
    ASSERT_EQ(port.Configure(115200, 8, 0, 0), SERIAL_OK);
    ASSERT_EQ(port.SetEventMask(SERIAL_EV_RXCHAR), SERIAL_OK);
  }

  // True only when the exchange succeeded and the reader's result field is zero, because a refusal
  // frame still makes SendCommandPacket return true.
  bool ConnectionTest() {
    BuildCommand(buffer, CONNECTION_TEST, 1);
    return exchange.SendCommandPacket(CONNECTION_TEST) && buffer.U16(OFFSET_RESULT) == 0;
  }

  ScopedTempHome home;
  PtyBus bus{"COM1"};
  SimReader* reader = nullptr;
  RecordingSerial port;
  GuardedBuffer guarded;
  // The exchange works on the guarded buffer itself. Because guarded and port are declared before
  // exchange, both exist when it is constructed.
  PacketBuffer& buffer = guarded.buffer;
  CSerialExchange exchange{port, buffer};
  RecordingMessageBoxes boxes;
};

TEST_F(SerialExchangeSimTest, ConnectionTestWaitsTwoSecondsOtherRepliesFifteen) {
  ASSERT_TRUE(ConnectionTest());
  // Only the connection test's reply read gets the 2000 ms budget; its write still has 15000 ms.
  EXPECT_EQ(port.transfers, (std::vector<Transfer>{W(26, 15000), R(26, 2000)}));
  ASSERT_EQ(reader->CommandLog().size(), 1u);
  EXPECT_EQ(reader->CommandLog()[0].deviceId, 1);

  port.transfers.clear();
  BuildCommand(buffer, GET_INFO, 1);
  ASSERT_TRUE(exchange.SendCommandPacket(GET_INFO));
  ASSERT_TRUE(exchange.ReceiveDataPacket(GET_INFO));
  // A data packet is read as an 8-byte header, then the length it announces plus two checksum
  // bytes: a length of 4 + 20 gives the final read of 26.
  EXPECT_EQ(port.transfers, (std::vector<Transfer>{W(26, 15000), R(26, 15000), R(8, 15000), R(4 + 20 + 2, 15000)}));
  SimInfoBlock info = reader->DeviceInfo();
  EXPECT_EQ(buffer.U16(OFFSET_LENGTH), 4 + SIM_INFO_SIZE);
  // The length counts four bytes ahead of the info block, which is compared starting at
  // OFFSET_PAYLOAD.
  EXPECT_EQ(0, std::memcmp(buffer.bytes + OFFSET_PAYLOAD, info.data(), info.size()));
  EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(SerialExchangeSimTest, DamagedRepliesFailTheCommandSilently) {
  const std::pair<const char*, Fault> faults[] = {
      {"bad checksum", Fault::BadChecksum()},
      {"another command's code", Fault::WrongCode()},
      {"data magic on a reply", Fault::WrongMagic()},
      // The request still fills the rest of the buffer; its code and
      // checksum must not complete a reply that stopped early.
      {"cut to its magic", Fault::CutShort(2)},
      {"cut short", Fault::CutShort(10)},
      {"last byte missing", Fault::CutShort(25)},
  };
  // Each fault applies on every call until ClearScript, so each round sees only its own fault.
  for (const auto& [name, fault] : faults) {
    reader->ClearScript();
    reader->Script(CONNECTION_TEST, EVERY_CALL, fault);
    BuildCommand(buffer, CONNECTION_TEST, 1);
    EXPECT_FALSE(exchange.SendCommandPacket(CONNECTION_TEST)) << name;
  }
  // Damaged replies raise no box and leave the port open, and a clean connection test afterwards
  // shows that the line recovers.
  EXPECT_TRUE(boxes.Messages().empty());
  EXPECT_TRUE(port.IsOpen());
  reader->ClearScript();
  EXPECT_TRUE(ConnectionTest());
  EXPECT_TRUE(guarded.Intact());
}

TEST_F(SerialExchangeSimTest, ReaderRefusalIsAnIntactFrame) {
  // The reader answers its first connection test with a well-formed refusal carrying error 36.
  reader->ScriptError(CONNECTION_TEST, 1, 36);
  BuildCommand(buffer, CONNECTION_TEST, 1);
  // A refusal is still a valid frame, so the send succeeds and the caller must check the result
  // field.
  ASSERT_TRUE(exchange.SendCommandPacket(CONNECTION_TEST));
  EXPECT_NE(buffer.U16(OFFSET_RESULT), 0);
  EXPECT_EQ(buffer.U16(OFFSET_ERROR), 36);
}

TEST_F(SerialExchangeSimTest, SilentReaderEndsTheConnectionTestAtItsTimeOut) {
  reader->SetOffline(true);
  // The 1990 ms floor allows for tick rounding against the 2000 ms reply budget, and the 10000 ms
  // ceiling shows that the 15000 ms budget was not used.
  uint64_t start = TickMs();
  EXPECT_FALSE(ConnectionTest());
  uint64_t elapsed = TickMs() - start;
  EXPECT_GE(elapsed, 1990u);
  EXPECT_LT(elapsed, 10000u);
  EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(SerialExchangeSimTest, TemplateArrivesInADataPacket) {
  // Asks for finger 0 of user 1, whose first template is the expected payload.
  BuildCommand(buffer, READ_TEMPLATE, 1, UserParams(1, 0));
  ASSERT_TRUE(exchange.SendCommandPacket(READ_TEMPLATE));
  ASSERT_EQ(buffer.U16(OFFSET_RESULT), 0);
  ASSERT_TRUE(exchange.ReceiveDataPacket(READ_TEMPLATE));
  ASSERT_EQ(buffer.U16(OFFSET_LENGTH), 4 + SIM_TEMPLATE_SIZE);
  SimTemplate expected = reader->User(1)->templates[0];
  EXPECT_EQ(0, std::memcmp(buffer.bytes + OFFSET_PAYLOAD, expected.data(), expected.size()));
  EXPECT_TRUE(guarded.Intact());
}

TEST_F(SerialExchangeSimTest, DamagedDataPacketsFailTheReceive) {
  const std::pair<const char*, Fault> faults[] = {
      {"bad checksum", Fault::BadChecksum().OnData()},
      {"another command's code", Fault::WrongCode().OnData()},
      {"reply magic on a data packet", Fault::WrongMagic().OnData()},
      {"cut to its magic", Fault::CutShort(2).OnData()},
      {"cut short", Fault::CutShort(100).OnData()},
      {"length 513", Fault::OversizeLength(513)},
      {"length 600", Fault::OversizeLength(600)},
  };
  for (const auto& [name, fault] : faults) {
    reader->ClearScript();
    reader->Script(READ_TEMPLATE, EVERY_CALL, fault);
    BuildCommand(buffer, READ_TEMPLATE, 1, UserParams(2, 1));
    ASSERT_TRUE(exchange.SendCommandPacket(READ_TEMPLATE)) << name;
    // Cleared after the command so that the log holds only the receive's transfers.
    port.transfers.clear();
    EXPECT_FALSE(exchange.ReceiveDataPacket(READ_TEMPLATE)) << name;
    if (buffer.U16(OFFSET_LENGTH) > MAX_DATA_LENGTH) {  // refused on its header alone
      // An oversize length ends the receive after the header read, before any payload is taken.
      EXPECT_EQ(port.transfers, std::vector<Transfer>{R(8, 15000)}) << name;
    }
    // Even a damaged or oversize packet must not write past the buffer.
    EXPECT_TRUE(guarded.Intact()) << name;
  }
  EXPECT_TRUE(boxes.Messages().empty());
  // The next command's purge drops whatever of those packets is left.
  reader->ClearScript();
  EXPECT_TRUE(ConnectionTest());
}

TEST_F(SerialExchangeSimTest, DataPacketSendIsAnsweredByTheReadersDataPacket) {
  SimInfoBlock info = reader->DeviceInfo();
  info[5] ^= 0x5A;  // a setting that neither renames the reader nor changes its speed
  // The two parameter bytes give the size of the data packet to follow, low byte first.
  BuildCommand(buffer, SET_INFO, 1, {uint8_t(SIM_INFO_SIZE), 0});
  ASSERT_TRUE(exchange.SendCommandPacket(SET_INFO));
  ASSERT_EQ(buffer.U16(OFFSET_RESULT), 0);

  port.transfers.clear();
  // BuildData overwrites the command reply in the buffer with the host's data packet.
  BuildData(buffer, SET_INFO, 1, std::vector<uint8_t>(info.begin(), info.end()));
  ASSERT_TRUE(exchange.SendDataPacket(SET_INFO));
  // Twenty info bytes plus header and checksum make the 30-byte write. The reader answers with a
  // data packet whose length field is 4, read as 8 bytes and then 4 + 2.
  EXPECT_EQ(port.transfers, (std::vector<Transfer>{W(20 + 10, 15000), R(8, 15000), R(4 + 2, 15000)}));
  EXPECT_EQ(buffer.U16(OFFSET_RESULT), 0);
  // The simulator's stored info now matches what was sent.
  EXPECT_EQ(reader->DeviceInfo(), info);
  EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(SerialExchangeSimTest, AnswerToADataPacketCutShortFails) {
  // Behind the cut the buffer still holds the host's own data packet.
  reader->Script(SET_INFO, 1, Fault::CutShort(2).OnData());
  SimInfoBlock info = reader->DeviceInfo();
  BuildCommand(buffer, SET_INFO, 1, {uint8_t(SIM_INFO_SIZE), 0});
  ASSERT_TRUE(exchange.SendCommandPacket(SET_INFO));
  BuildData(buffer, SET_INFO, 1, std::vector<uint8_t>(info.begin(), info.end()));
  EXPECT_FALSE(exchange.SendDataPacket(SET_INFO));
  EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(SerialExchangeSimTest, ImageArrivesWhole) {
  // The simulator's thread may itself pause longer than the line's 30 ms gap
  // while the pty drains; the image exchange does not depend on the gap.
  ASSERT_EQ(port.SetReadTimeoutMode(1), SERIAL_OK);
  BuildCommand(buffer, READ_IMAGE, 1);
  ASSERT_TRUE(exchange.SendCommandPacket(READ_IMAGE));
  std::vector<uint8_t> image(IMAGE_SIZE, 0);
  port.transfers.clear();
  ASSERT_TRUE(exchange.ReceiveImage(image.data()));
  // The whole image is taken in one read of IMAGE_SIZE bytes with a 30000 ms budget.
  EXPECT_EQ(port.transfers, std::vector<Transfer>{R(IMAGE_SIZE, 30000)});
  // Compared with the simulator's image built by MakeFingerImage(1, 0).
  EXPECT_EQ(image, MakeFingerImage(1, 0));
  EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(SerialExchangeSimTest, ImageCutShortIsLost) {
  // The scripted cut leaves the image only 1000 bytes long.
  reader->Script(READ_IMAGE, 1, Fault::CutShort(1000).OnData());
  BuildCommand(buffer, READ_IMAGE, 1);
  ASSERT_TRUE(exchange.SendCommandPacket(READ_IMAGE));
  std::vector<uint8_t> image(IMAGE_SIZE, 0);
  EXPECT_FALSE(exchange.ReceiveImage(image.data()));
  // Unlike damaged command replies, a lost image is reported to the operator.
  ExpectWarning(boxes.Messages(), u"Please check connection with the device.");
}

// ---------------------------------------------------------------------------
// Byte-exact cases with the test itself at the far end of the pty.

class SerialExchangePeerTest : public ::testing::Test {
 protected:
  // Unlike the simulator fixture, the port here is neither configured nor given an event mask
  // before use.
  void SetUp() override {
    ASSERT_TRUE(UseEnglish());
    ASSERT_TRUE(peer.Ready());
    ASSERT_EQ(port.Open(peer.SlavePath(), 2048, 2048, true), SERIAL_OK);
  }

  // Takes `requestSize` bytes from the line, then sends `answer`.
  std::future<std::vector<uint8_t>> Answer(size_t requestSize, std::vector<uint8_t> answer) {
    // The lambda holds its own copy of answer and runs on its own thread, so the exchange can
    // block on the port while the peer replies. get() on the future returns what the peer
    // received.
    return std::async(std::launch::async, [this, requestSize, answer] {
      std::vector<uint8_t> request = peer.Receive(requestSize);
      peer.Send(answer);
      return request;
    });
  }

  PtyPeer peer;
  RecordingSerial port;
  GuardedBuffer guarded;
  PacketBuffer& buffer = guarded.buffer;
  CSerialExchange exchange{port, buffer};
  RecordingMessageBoxes boxes;
};

TEST_F(SerialExchangePeerTest, ConnectionTestTravelsAsTheDocumentedBytes) {
  auto request = Answer(26, ReplyBytes(CONNECTION_TEST, 0));
  BuildCommand(buffer, CONNECTION_TEST, 1);
  ASSERT_TRUE(exchange.SendCommandPacket(CONNECTION_TEST));
  // The 26-byte request is built as eight leading bytes, with 0x51, 0x02 being CONNECTION_TEST low
  // byte first, then zeros up to 24 bytes, then the two checksum bytes.
  std::vector<uint8_t> expected = {0x55, 0xAA, 0x01, 0x00, 0x51, 0x02, 0x00, 0x00};
  expected.resize(24, 0);
  expected.insert(expected.end(), {0x53, 0x01});
  EXPECT_EQ(request.get(), expected);
  // After the exchange the buffer holds the reply exactly as the peer sent it.
  EXPECT_EQ(std::vector<uint8_t>(buffer.bytes, buffer.bytes + 26), ReplyBytes(CONNECTION_TEST, 0));
}

TEST_F(SerialExchangePeerTest, StaleBytesCannotPassForTheReply) {
  // A complete, valid reply from an earlier, abandoned exchange is waiting.
  ASSERT_TRUE(peer.Send(ReplyBytes(CONNECTION_TEST, 0)));
  // The answer carries result 7 so that the test can tell it apart from the stale reply's 0.
  auto request = Answer(26, ReplyBytes(CONNECTION_TEST, 7));
  BuildCommand(buffer, CONNECTION_TEST, 1);
  ASSERT_TRUE(exchange.SendCommandPacket(CONNECTION_TEST));
  // The request went out whole in spite of the waiting bytes.
  EXPECT_EQ(request.get().size(), 26u);
  // Result 7 shows that the buffer holds the answer and not the waiting reply.
  EXPECT_EQ(buffer.U16(OFFSET_RESULT), 7);
}

TEST_F(SerialExchangePeerTest, EmptyDataPacketIsTenBytesBothWays) {
  auto request = Answer(10, DataBytes(0x123, {}));
  BuildData(buffer, 0x123, 4, {});
  std::vector<uint8_t> sent(buffer.bytes, buffer.bytes + 10);
  ASSERT_TRUE(exchange.SendDataPacket(0x123));
  EXPECT_EQ(request.get(), sent);
  // The checksum sits low byte first, right after the 8-byte header, and covers those 8 bytes.
  EXPECT_EQ(sent[8] | (sent[9] << 8), FrameChecksum(sent.data(), 8));
  // The answer is read as its header and then just its two checksum bytes, since its length is
  // zero.
  EXPECT_EQ(port.transfers, (std::vector<Transfer>{W(10, 15000), R(8, 15000), R(2, 15000)}));
  EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(SerialExchangePeerTest, FullDataPacketFillsTheBufferExactly) {
  std::vector<uint8_t> payload(MAX_DATA_LENGTH);
  // Each payload byte depends on its index, so a shifted copy fails the compare.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 31 + 5);
  // Nothing is taken from the line first; the peer just sends a full-size data packet, with no
  // command before it.
  auto request = Answer(0, DataBytes(0x207, payload));
  ASSERT_TRUE(exchange.ReceiveDataPacket(0x207));
  EXPECT_EQ(0, std::memcmp(buffer.bytes + PACKET_HEADER_SIZE, payload.data(), payload.size()));
  EXPECT_TRUE(guarded.Intact());
  // Waits for the peer thread and passes on any exception it threw.
  request.get();
}

TEST_F(SerialExchangePeerTest, OversizeOutgoingLengthIsNeverSent) {
  BuildData(buffer, 0x207, 1, {});
  // The length is raised after building, so the packet claims more data than it holds.
  buffer.SetU16(OFFSET_LENGTH, 600);
  EXPECT_FALSE(exchange.SendDataPacket(0x207));
  // The packet is refused before the first transfer, so the port's log stays empty.
  EXPECT_TRUE(port.transfers.empty());
  // A 100 ms look at the line finds no byte.
  EXPECT_TRUE(peer.Receive(1, 100).empty());
  ExpectWarning(boxes.Messages(), u"Fail in sending a command packet.");
}

TEST_F(SerialExchangePeerTest, ALostLineFailsEveryExchangeWithItsMessage) {
  struct Case {
    const char* name;
    bool (*run)(CSerialExchange&, PacketBuffer&);
    const char16_t* message;  // nullptr: the command exchange stays silent
  };
  // Static so that the captureless lambdas, which must convert to function pointers, can reach it.
  static uint8_t image[IMAGE_SIZE];
  const Case cases[] = {
      {"command",
       [](CSerialExchange& e, PacketBuffer& b) {
         BuildCommand(b, CONNECTION_TEST, 1);
         return e.SendCommandPacket(CONNECTION_TEST);
       },
       nullptr},
      {"data send",
       [](CSerialExchange& e, PacketBuffer& b) {
         BuildData(b, 0x207, 1, {1, 2, 3});
         return e.SendDataPacket(0x207);
       },
       u"Fail in sending a command packet."},
      {"data receive", [](CSerialExchange& e, PacketBuffer&) { return e.ReceiveDataPacket(0x207); },
       u"Please check connection with the device."},
      {"image", [](CSerialExchange& e, PacketBuffer&) { return e.ReceiveImage(image); },
       u"Please check connection with the device."},
  };
  // The port stays open after a hang-up, so the second round closes it to try the same cases on a
  // closed port.
  for (bool hungUp : {true, false}) {
    // A reader that went away (the line hangs up), then a port that is closed.
    if (hungUp)
      peer.Hangup();
    else
      port.Close();
    for (const Case& c : cases) {
      // Cleared for each case so that ExpectWarning sees only this case's box.
      boxes.Clear();
      uint64_t start = TickMs();
      EXPECT_FALSE(c.run(exchange, buffer)) << c.name;
      // 1500 ms is below even the connection test's 2000 ms reply budget, so any wait for a
      // time-out shows.
      EXPECT_LT(TickMs() - start, 1500u) << c.name << ": waited for a time-out instead of failing";
      if (c.message)
        ExpectWarning(boxes.Messages(), c.message);
      else
        EXPECT_TRUE(boxes.Messages().empty()) << c.name;
    }
  }
  // No failure path may have written past the buffer.
  EXPECT_TRUE(guarded.Intact());
}

}  // namespace
