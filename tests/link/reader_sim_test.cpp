// The reader simulator itself, driven by a raw client over its pty so that
// the tests of the real serial code stand on a peer that is known to be right.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/ticks.h"
#include "protocol/packet_frame.h"
#include "reader-sim/reader_sim.h"
#include "reader-sim/sim_options.h"
#include "support/temp_home.h"

namespace {

// The host end of the line, without CSerial: plain reads and writes with a
// deadline, so a fault in the simulator cannot hide behind one in the client.
class RawLine {
 public:
  // Opens the port through its resolved COM name, non-blocking, and puts the line into raw mode so
  // bytes pass unchanged. A failed open leaves fd at -1, which IsOpen reports.
  explicit RawLine(const std::string& port) {
    fd = open(ResolvePortName(port).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
  }
  ~RawLine() {
    if (fd >= 0) close(fd);
  }
  bool IsOpen() const { return fd >= 0; }

  // A short write fails the test; it is not retried.
  void Write(const uint8_t* data, size_t length) { ASSERT_EQ(write(fd, data, length), static_cast<ssize_t>(length)); }
  void Write(const std::vector<uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }

  // Up to `length` bytes; stops early when nothing comes for `quietMs`.
  std::vector<uint8_t> Read(size_t length, int quietMs = 1000) {
    // Each poll waits up to quietMs afresh, so a steady trickle of bytes can take longer in total.
    // Each read asks only for the bytes still missing, so nothing past `length` is taken from the
    // line.
    std::vector<uint8_t> got;
    uint8_t chunk[4096];
    while (got.size() < length) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, quietMs) <= 0) break;
      ssize_t n = read(fd, chunk, std::min(sizeof chunk, length - got.size()));
      if (n <= 0) break;
      got.insert(got.end(), chunk, chunk + n);
    }
    return got;
  }

  // Sends a command packet and returns the reply in a packet buffer.
  PacketBuffer Command(uint8_t id, uint16_t code, const std::vector<uint8_t>& params = {}, int quietMs = 1000) {
    // Writes exactly COMMAND_PACKET_SIZE bytes and reads the same count back. quietMs can be
    // lowered when no answer is expected, and received tells how many bytes came.
    PacketBuffer b;
    InitPacket(b, code, id, true);
    b.SetU16(OFFSET_LENGTH, static_cast<uint16_t>(params.size()));
    if (!params.empty()) std::memcpy(b.bytes + OFFSET_PARAMS, params.data(), params.size());
    SetChecksum(b, true);
    Write(b.bytes, COMMAND_PACKET_SIZE);
    return Receive(COMMAND_PACKET_SIZE, quietMs);
  }

  // The host's data packet of a write command; returns the reader's data packet.
  PacketBuffer Data(uint8_t id, uint16_t code, const std::vector<uint8_t>& data) {
    // Writes the payload plus 10 bytes, matching the header and the two bytes that ReceiveData
    // reads after the payload. A 20-byte block therefore goes out as 30 bytes.
    PacketBuffer b;
    InitPacket(b, code, id, false);
    b.SetU16(OFFSET_LENGTH, static_cast<uint16_t>(data.size()));
    if (!data.empty()) std::memcpy(b.bytes + OFFSET_PARAMS, data.data(), data.size());
    SetChecksum(b, false);
    Write(b.bytes, data.size() + 10);
    return ReceiveData();
  }

  // Reads the header first, then takes the payload length from it. The rest, length plus two
  // bytes, is read only when the whole header arrived and the length is within MAX_DATA_LENGTH;
  // otherwise the buffer holds just the header bytes.
  PacketBuffer ReceiveData() {
    PacketBuffer b;
    auto header = Read(PACKET_HEADER_SIZE);
    if (!header.empty()) std::memcpy(b.bytes, header.data(), header.size());
    size_t n = b.U16(OFFSET_LENGTH);
    if (header.size() == PACKET_HEADER_SIZE && n <= MAX_DATA_LENGTH) {
      auto rest = Read(n + 2);
      if (!rest.empty()) std::memcpy(b.bytes + PACKET_HEADER_SIZE, rest.data(), rest.size());
    }
    return b;
  }

  // Stores the byte count in received, so callers can tell a silent reader (0) from a short
  // answer.
  PacketBuffer Receive(size_t length, int quietMs = 1000) {
    PacketBuffer b;
    auto got = Read(length, quietMs);
    if (!got.empty()) std::memcpy(b.bytes, got.data(), got.size());
    received = got.size();
    return b;
  }

  size_t received = 0;

 private:
  int fd = -1;
};

// The bad-checksum case below shows CheckReply rejecting a reply whose code is right, so IsReply
// tests the checksum as well as the magic and the code.
bool IsReply(const PacketBuffer& b, uint16_t code) { return CheckReply(b, MAGIC_REPLY, code); }

// Builds the 14-byte, zero-padded password field that command 0x215 takes.
std::vector<uint8_t> Password(const char* text) {
  std::vector<uint8_t> p(14, 0);
  std::memcpy(p.data(), text, std::strlen(text));
  return p;
}

// The bus is declared after home, so it is built inside the temporary home. Tests reach it as
// "COM3" through the port map.
class ReaderSimBus : public ::testing::Test {
 protected:
  ScopedTempHome home;
  PtyBus bus{"COM3"};
};

TEST_F(ReaderSimBus, AnswersTheConnectionTestThroughThePortMapLink) {
  SimReader& reader = bus.AddReader({.id = 5, .password = "1234"});
  ASSERT_TRUE(bus.Start());
  EXPECT_EQ(ResolvePortName("COM3"), PortMapDirectory() + "COM3");

  RawLine line("COM3");
  ASSERT_TRUE(line.IsOpen());
  PacketBuffer reply = line.Command(5, 0x251);
  ASSERT_EQ(line.received, COMMAND_PACKET_SIZE);
  EXPECT_TRUE(IsReply(reply, 0x251));
  EXPECT_EQ(reply.U16(OFFSET_RESULT), 0);
  EXPECT_EQ(reader.CallCount(0x251), 1);
}

// The password shows which reader answered. Id 2 with "aa" is refused, so reader 2 took it; id 0
// with "bb" is refused, so reader 1 took it. Id 9 gets no answer at all. This gives the first
// reader three calls (ids 1, 0, 0) and the second reader two.
TEST_F(ReaderSimBus, EachReaderAnswersItsOwnIdAndTheFirstOneAnswersIdZero) {
  SimReader& first = bus.AddReader({.id = 1, .password = "aa"});
  SimReader& second = bus.AddReader({.id = 2, .password = "bb"});
  ASSERT_TRUE(bus.Start());
  RawLine line("COM3");

  // The password decides which reader answered.
  struct Case {
    uint8_t id;
    const char* password;
    bool answered;
    uint16_t result;
  } cases[] = {{2, "bb", true, 0}, {2, "aa", true, 1}, {1, "aa", true, 0}, {0, "aa", true, 0}, {0, "bb", true, 1},
               {9, "aa", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << int(c.id) << " password " << c.password);
    // Waits only 150 ms for the unanswered id, since nothing should arrive there.
    PacketBuffer reply = line.Command(c.id, 0x215, Password(c.password), c.answered ? 1000 : 150);
    if (!c.answered) {
      EXPECT_EQ(line.received, 0u);
      continue;
    }
    ASSERT_TRUE(IsReply(reply, 0x215));
    EXPECT_EQ(reply.U16(OFFSET_RESULT), c.result);
    if (c.result) {
      EXPECT_EQ(reply.U16(OFFSET_ERROR), SIM_ERR_NOT_AUTHORIZED);
    }
  }
  EXPECT_EQ(first.CallCount(0x215), 3);
  EXPECT_EQ(second.CallCount(0x215), 2);
}

// Sequence: GetDeviceInfo returns a reply and then a 24-byte data packet, with the 20-byte block
// at OFFSET_PAYLOAD and the reader's id 5 in byte 1. The block is edited and written back with
// 0x20B, a command packet followed by the host's data packet. The reader then answers only to id
// 9.
TEST_F(ReaderSimBus, TwoPhaseSetDeviceInfoTakesTheHostsDataPacketAndMovesTheReaderToItsNewId) {
  SimReader& reader = bus.AddReader({.id = 5});
  ASSERT_TRUE(bus.Start());
  RawLine line("COM3");

  PacketBuffer reply = line.Command(5, 0x20C);
  ASSERT_TRUE(IsReply(reply, 0x20C));
  PacketBuffer data = line.ReceiveData();
  ASSERT_TRUE(CheckReply(data, MAGIC_DATA_IN, 0x20C));
  ASSERT_EQ(data.U16(OFFSET_LENGTH), 24);
  std::vector<uint8_t> block(data.bytes + OFFSET_PAYLOAD, data.bytes + OFFSET_PAYLOAD + 20);
  EXPECT_EQ(block[1], 5);
  block[1] = 9;
  block[0] = 1;

  // The parameters {20, 0} are the block length 20 as a little-endian word, the byte order the
  // noise test's length field also uses.
  reply = line.Command(5, 0x20B, {20, 0});
  ASSERT_TRUE(IsReply(reply, 0x20B));
  ASSERT_EQ(reply.U16(OFFSET_RESULT), 0);
  data = line.Data(5, 0x20B, block);
  ASSERT_TRUE(CheckReply(data, MAGIC_DATA_IN, 0x20B));
  EXPECT_EQ(data.U16(OFFSET_RESULT), 0);

  EXPECT_EQ(reader.Id(), 9);
  EXPECT_EQ(reader.DeviceInfo()[0], 1);
  EXPECT_EQ(reader.CommandLog().back().data, block);
  line.Command(5, 0x251, {}, 150);
  EXPECT_EQ(line.received, 0u) << "the old id is no longer answered";
  EXPECT_TRUE(IsReply(line.Command(9, 0x251), 0x251));
}

// After the 0x20D reply, the raw image of IMAGE_SIZE bytes follows on the line. The count check
// proves the image is not one repeated byte. The last command proves the whole image was sent and
// nothing is left over.
TEST_F(ReaderSimBus, ReadImageIsFollowedByTheWholeRawImage) {
  bus.AddReader({.id = 1});
  ASSERT_TRUE(bus.Start());
  RawLine line("COM3");
  ASSERT_TRUE(IsReply(line.Command(1, 0x20D), 0x20D));
  std::vector<uint8_t> image = line.Read(IMAGE_SIZE);
  ASSERT_EQ(image.size(), IMAGE_SIZE);
  EXPECT_NE(std::count(image.begin(), image.end(), image[0]), static_cast<long>(IMAGE_SIZE));
  EXPECT_TRUE(IsReply(line.Command(1, 0x251), 0x251)) << "the line is usable again after the image";
}

// The noise holds stray bytes, a whole packet with one checksum bit flipped, the first 13 bytes of
// a packet and a stalled data header. The following 0x112 must still be answered, with
// FirmwareVersion as a 32-bit word at OFFSET_ERROR, and it must be the only command the reader
// logged.
TEST_F(ReaderSimBus, FindsTheNextPacketAfterNoiseAndBrokenPackets) {
  SimReader& reader = bus.AddReader({.id = 1});
  ASSERT_TRUE(bus.Start());
  RawLine line("COM3");

  PacketBuffer broken;
  InitPacket(broken, 0x251, 1, true);
  SetChecksum(broken, true);
  broken.bytes[COMMAND_CHECKSUM_OFFSET] ^= 1;
  std::vector<uint8_t> noise = {0x00, 0x55, 0x13, 0xAA, 0x55, 0x5A};
  noise.insert(noise.end(), broken.bytes, broken.bytes + COMMAND_PACKET_SIZE);
  noise.insert(noise.end(), broken.bytes, broken.bytes + 13);  // a packet cut short
  // A data header promising 500 bytes that never come.
  noise.insert(noise.end(), {0x5A, 0xA5, 1, 0, 0x0B, 0x02, 0xF4, 0x01});
  line.Write(noise);

  PacketBuffer reply = line.Command(1, 0x112);
  ASSERT_TRUE(IsReply(reply, 0x112));
  EXPECT_EQ(reply.U32(OFFSET_ERROR), reader.FirmwareVersion());
  EXPECT_EQ(reader.CommandCodes(), std::vector<uint16_t>{0x112}) << "noise never reaches the reader";
  EXPECT_GT(bus.SkippedBytes(), 0u);
}

// Each fault hits the second GetDeviceInfo only; the calls around it are clean.
TEST_F(ReaderSimBus, ScriptedFaultsHitOnlyTheNamedCall) {
  SimReader& reader = bus.AddReader({.id = 1});
  ASSERT_TRUE(bus.Start());
  RawLine line("COM3");
  const uint16_t code = 0x20C;
  constexpr size_t clean = COMMAND_PACKET_SIZE + 34;  // reply + data packet with the 20-byte block

  struct Case {
    const char* name;
    Fault fault;
    size_t bytes;  // what arrives in all
    std::function<void(const std::vector<uint8_t>&)> check;
  };
  // Both helpers split one call's bytes: reply takes the first COMMAND_PACKET_SIZE bytes and data
  // takes what follows. They are used only where at least a whole reply arrived.
  auto reply = [](const std::vector<uint8_t>& got) {
    PacketBuffer b;
    std::memcpy(b.bytes, got.data(), std::min(got.size(), COMMAND_PACKET_SIZE));
    return b;
  };
  auto data = [](const std::vector<uint8_t>& got) {
    PacketBuffer b;
    std::memcpy(b.bytes, got.data() + COMMAND_PACKET_SIZE, std::min(got.size() - COMMAND_PACKET_SIZE, size_t{522}));
    return b;
  };
  // The cases show what each fault leaves out. An error reply has no data packet after it. "cut
  // short" sends 10 reply bytes and then the full 34-byte data packet. "oversize data" sends 610
  // bytes after the reply: the 600 the header claims, plus the same 10 bytes of framing that Data
  // adds.
  Case cases[] = {
      {"error", Fault::Error(36), COMMAND_PACKET_SIZE,
       [&](auto& got) {
         EXPECT_TRUE(IsReply(reply(got), code));
         EXPECT_EQ(reply(got).U16(OFFSET_RESULT), 1);
         EXPECT_EQ(reply(got).U16(OFFSET_ERROR), 36);
       }},
      {"bad checksum", Fault::BadChecksum(), clean,
       [&](auto& got) {
         // The whole answer still arrives and the code is right, so only the checksum can make
         // IsReply fail.
         EXPECT_FALSE(IsReply(reply(got), code));
         EXPECT_EQ(reply(got).U16(OFFSET_CODE), code);
       }},
      {"wrong code", Fault::WrongCode(), clean,
       [&](auto& got) {
         EXPECT_FALSE(IsReply(reply(got), code));
         EXPECT_TRUE(IsReply(reply(got), code + 1));
       }},
      {"wrong magic", Fault::WrongMagic(), clean,
       [&](auto& got) {
         // The checksum is valid for the damaged bytes, so the magic is the only thing wrong with
         // this reply.
         PacketBuffer r = reply(got);
         EXPECT_EQ(r.U16(OFFSET_MAGIC), MAGIC_DATA_IN);
         EXPECT_EQ(r.U16(COMMAND_CHECKSUM_OFFSET), FrameChecksum(r.bytes, COMMAND_CHECKSUM_OFFSET));
       }},
      {"cut short", Fault::CutShort(10), 10 + 34, [&](auto&) {}},
      {"silent", Fault::Silent(), 0, [&](auto&) {}},
      {"data checksum", Fault::BadChecksum().OnData(), clean,
       [&](auto& got) {
         EXPECT_TRUE(IsReply(reply(got), code));
         EXPECT_FALSE(CheckReply(data(got), MAGIC_DATA_IN, code));
       }},
      {"oversize data", Fault::OversizeLength(600), COMMAND_PACKET_SIZE + 610,
       [&](auto& got) { EXPECT_EQ(data(got).U16(OFFSET_LENGTH), 600); }},
  };
  // Every round makes three calls. Scripting the fault at CallCount(code) + 2 puts it on the
  // round's middle call; in the first round the count is 0, so call 2 is hit. A silent call is
  // given only 150 ms. The 30 ms read after the damaged call checks that nothing more follows it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reader.ClearScript();
    reader.Script(code, reader.CallCount(code) + 2, c.fault);
    for (int call = 1; call <= 3; ++call) {
      PacketBuffer b;
      InitPacket(b, code, 1, true);
      SetChecksum(b, true);
      line.Write(b.bytes, COMMAND_PACKET_SIZE);
      size_t expected = call == 2 ? c.bytes : clean;
      std::vector<uint8_t> got = line.Read(expected, expected == 0 ? 150 : 1000);
      ASSERT_EQ(got.size(), expected) << "call " << call;
      if (call == 2) {
        EXPECT_TRUE(line.Read(1, 30).empty()) << "nothing beyond the damaged answer";
        c.check(got);
      } else {
        EXPECT_TRUE(IsReply(reply(got), code));
        EXPECT_TRUE(CheckReply(data(got), MAGIC_DATA_IN, code));
      }
    }
  }
}

// In-process: the reader's enrolment steps and the presence they wait for.
class ReaderSimModel : public ::testing::Test {
 protected:
  // Hands the packet straight to OnCommandPacket, with no pty in between. The reply is copied into
  // a buffer and must be valid; the data part is kept in lastData for the caller.
  PacketBuffer Send(uint16_t code, const std::vector<uint8_t>& params = {}) {
    PacketBuffer b;
    InitPacket(b, code, reader.Id(), true);
    b.SetU16(OFFSET_LENGTH, static_cast<uint16_t>(params.size()));
    if (!params.empty()) std::memcpy(b.bytes + OFFSET_PARAMS, params.data(), params.size());
    SetChecksum(b, true);
    SimAnswer answer = reader.OnCommandPacket(b.bytes);
    PacketBuffer r;
    if (!answer.reply.empty()) std::memcpy(r.bytes, answer.reply.data(), answer.reply.size());
    EXPECT_TRUE(IsReply(r, code));
    lastData = answer.data;
    return r;
  }
  // Parameter layout: the user number's low 16 bits in bytes 0 and 1, zeros in bytes 2 and 3, the
  // finger at byte 4 and the step at byte 7.
  static std::vector<uint8_t> Enroll(uint32_t user, uint8_t finger, uint8_t step) {
    return {static_cast<uint8_t>(user), static_cast<uint8_t>(user >> 8), 0, 0, finger, 0, 0, step};
  }
  // Polls `code` until the word at 10 (or the result word) says done; returns the polls it took.
  int PollUntil(uint16_t code, bool onResultWord, uint16_t doneValue) {
    // Gives up after 10 polls and returns -1, so a presence that never changes fails the
    // comparison instead of hanging the test.
    for (int polls = 1; polls <= 10; ++polls) {
      PacketBuffer r = Send(code);
      uint16_t v = onResultWord ? r.U16(OFFSET_RESULT) : r.U16(OFFSET_ERROR);
      if (v == doneValue) return polls;
    }
    return -1;
  }

  // With autoPresencePolls at 2, the tests show two polls without the change and the change on the
  // third, so PollUntil returns 3.
  SimReader reader{{.id = 3, .autoPresencePolls = 2}};
  std::vector<uint8_t> lastData;
};

// Every step waits for the finger (0x125 result 0), sends the step, then waits for the lift (0x113
// word at 10 becomes 1). A second user enrolling the staged finger of user 7 is refused at step 3.
// Words 12 and 16 of the refusal name user 7 and finger 1.
TEST_F(ReaderSimModel, FingerEnrolmentWaitsForTheFingerAndRefusesTheSameFingerForAnotherUser) {
  EXPECT_EQ(Send(0x200, Enroll(7, 1, 0)).U16(OFFSET_RESULT), 0);
  for (uint8_t step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(PollUntil(0x125, true, 0), 3) << "two empty polls, then the finger";
    EXPECT_EQ(Send(0x200, Enroll(7, 1, step)).U16(OFFSET_RESULT), 0);
    EXPECT_EQ(PollUntil(0x113, false, 1), 3) << "two polls still on, then lifted";
  }
  PacketBuffer r = Send(0x206, {7, 0, 0, 0, 1});
  ASSERT_EQ(r.U16(OFFSET_RESULT), 0);
  ASSERT_EQ(lastData.size(), 10u + 4 + SIM_TEMPLATE_SIZE);
  ASSERT_TRUE(reader.User(7));
  // The template lies between OFFSET_PAYLOAD and the two trailing bytes, and must equal the stored
  // template of finger 1.
  EXPECT_TRUE(std::equal(lastData.begin() + OFFSET_PAYLOAD, lastData.end() - 2, reader.User(7)->templates[1].begin()));

  reader.StageFingerOf(7, 1);
  Send(0x200, Enroll(8, 0, 0));
  for (uint8_t step = 1; step <= 3; ++step) {
    PollUntil(0x125, true, 0);
    r = Send(0x200, Enroll(8, 0, step));
    // No lift is awaited after step 3, because that is the step that brings the refusal.
    if (step < 3) PollUntil(0x113, false, 1);
  }
  EXPECT_EQ(r.U16(OFFSET_RESULT), 1);
  EXPECT_EQ(r.U16(OFFSET_ERROR), SIM_ERR_DUPLICATE);
  EXPECT_EQ(r.U32(12), 7u);
  EXPECT_EQ(r.U32(16), 1u);
  EXPECT_FALSE(reader.User(8)) << "a refused enrolment leaves no user behind";
}

// Card 4711 belongs to user 17, so taking it is refused, naming 17 at 12. The new card is enrolled
// for user 20, the number in the first parameter byte, and comes back at 16. The last byte of the
// parameters is 0 to start and 1 to take.
TEST_F(ReaderSimModel, CardEnrolmentReportsTheCardOrItsHolder) {
  reader.AddUser(SimReader::MakeUser(17, 4711, {}));
  std::vector<uint8_t> start = {20, 0, 0, 0, 0, 0, 0}, take = {20, 0, 0, 0, 0, 0, 1};

  // A held card names its holder at 12; a new one comes back at 16.
  struct Case {
    uint32_t card;
    uint16_t result;
    uint32_t at12, at16;
  } cases[] = {{4711, 1, 17, 0}, {0x1234567, 0, 20, 0x1234567}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    reader.StageCard(c.card);
    EXPECT_EQ(Send(0x210, start).U16(OFFSET_RESULT), 0);
    EXPECT_EQ(PollUntil(0x20F, false, 0), 3) << "1 while waiting, 0 with a card";
    PacketBuffer r = Send(0x210, take);
    EXPECT_EQ(r.U16(OFFSET_RESULT), c.result);
    if (c.result) {
      EXPECT_EQ(r.U16(OFFSET_ERROR), SIM_ERR_DUPLICATE);
      EXPECT_EQ(r.U32(12), c.at12);
    } else {
      EXPECT_EQ(r.U32(16), c.at16);
    }
    // Each case starts again with no card on the reader.
    reader.RemoveCard();
  }
  EXPECT_EQ(reader.User(20)->card, 0x1234567u);
}

// 0x216 takes a 1-based index: index 1 gives user 40, index 2 gives user 90, and index 3 is past
// the two users. The counts from 0x205 follow from the users added: 2 users, both with fingers, 2
// + 1 = 3 fingerprints, and one card, since user 90's card number is 0.
TEST_F(ReaderSimModel, UserInfoAndCountsFollowTheReplyLayout) {
  SimUser user = SimReader::MakeUser(40, 555, {0, 2});
  user.level = {1, 0, 1};
  user.cardLevel = 2;
  reader.AddUser(user);
  reader.AddUser(SimReader::MakeUser(90, 0, {1}));

  PacketBuffer r = Send(0x216, {1, 0});
  ASSERT_EQ(r.U16(OFFSET_RESULT), 0);
  EXPECT_EQ(r.U32(10), 40u);
  EXPECT_EQ(r.U32(14), 555u);
  EXPECT_EQ(r.U16(18), 0b100'0000'0101);  // fingers 0 and 2, bit 10: a card
  EXPECT_EQ(r.bytes[20], 0b1101);        // levels of fingers 0 and 2, bit 3: the card's
  r = Send(0x216, {2, 0});
  EXPECT_EQ(r.U32(10), 90u);
  EXPECT_EQ(r.U16(18), 0b010);
  EXPECT_EQ(Send(0x216, {3, 0}).U16(OFFSET_ERROR), SIM_ERR_INVALID_USER_NO);

  r = Send(0x205);
  EXPECT_EQ(r.U16(10), 2);  // users
  EXPECT_EQ(r.U16(12), 2);  // users with a fingerprint
  EXPECT_EQ(r.U16(14), 3);  // fingerprints
  EXPECT_EQ(r.U16(16), 1);  // cards
}

// The USB front end answers filler until the reader's answer is ready and
// records every block with its time-out value.
TEST(ReaderSimUsb, AnswersFillerUntilReadyThenTheReplyAndTheDataPacket) {
  // With two filler polls, each answer appears on the third poll of its block: 0x12 for the
  // 26-byte reply, 0x15 for the 8-byte data header. The header's length of 24 means 24 + 2 = 26
  // more bytes are read through 0x14.
  SimUsbDrive drive({.id = 4});
  drive.SetFillerPolls(2);
  SimScsiTransport transport(drive);
  auto run = [&](std::initializer_list<uint8_t> cdbBytes, ScsiDirection dir, uint8_t* data, uint32_t length,
                 uint32_t timeout = 300) {
    uint8_t cdb[6] = {};
    std::copy(cdbBytes.begin(), cdbBytes.end(), cdb);
    EXPECT_TRUE(transport.Execute(cdb, dir, data, length, timeout));
    return length;
  };
  auto allFiller = [](const uint8_t* p, size_t n) { return std::all_of(p, p + n, [](uint8_t b) { return b == 0xAF; }); };

  uint8_t status[4] = {}, record[32] = {};
  run({0xEF, 0x01, 0x04}, ScsiDirection::Out, nullptr, 0);
  run({0xEF, 0x02}, ScsiDirection::In, status, 4);
  EXPECT_EQ(status[1], 0);
  // Bytes 2 and 3 of the status block give the record length 32 as a little-endian word.
  EXPECT_EQ(status[2] | (status[3] << 8), 32);
  EXPECT_EQ(run({0xEF, 0x03}, ScsiDirection::In, record, 32), 32u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record) + 16, 3), "Q27");

  PacketBuffer b;
  InitPacket(b, 0x20C, 4, true);
  SetChecksum(b, true);
  run({0xEF, 0x11, 0, 0, 0x1A}, ScsiDirection::Out, b.bytes, 26);
  for (int poll = 1; poll <= 3; ++poll) {
    std::memset(b.bytes, 0, 26);
    run({0xEF, 0x12}, ScsiDirection::In, b.bytes, 26, 1500);
    EXPECT_EQ(allFiller(b.bytes, 26), poll < 3) << "poll " << poll;
  }
  EXPECT_TRUE(IsReply(b, 0x20C));
  for (int poll = 1; poll <= 3; ++poll) {
    run({0xEF, 0x15}, ScsiDirection::In, b.bytes, 8, 15000);
    EXPECT_EQ(allFiller(b.bytes, 8), poll < 3) << "poll " << poll;
  }
  ASSERT_EQ(b.U16(OFFSET_LENGTH), 24);
  EXPECT_EQ(run({0xEF, 0x14}, ScsiDirection::In, b.bytes + 8, 26), 26u);
  EXPECT_TRUE(CheckReply(b, MAGIC_DATA_IN, 0x20C));
  EXPECT_EQ(b.bytes[OFFSET_PAYLOAD + 1], 4) << "the block carries the reader's id";

  // Every 0x12 block is logged with the time-out and length it was given; the time-out is kept
  // exactly as passed.
  auto replies = drive.CallsOf(0x12);
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0].timeoutSeconds, 1500u);
  EXPECT_EQ(replies[0].length, 26u);
  EXPECT_EQ(drive.CallsOf(0x15).back().timeoutSeconds, 15000u);
  // Polling does not repeat the command: the reader itself saw 0x20C only once.
  EXPECT_EQ(drive.Reader().CommandCodes(), std::vector<uint16_t>{0x20C});

  // With the block failed on every call, Execute reports false.
  drive.FailCall(0x11, EVERY_CALL);
  uint8_t cdb[6] = {0xEF, 0x11, 0, 0, 0x1A, 0};
  uint32_t length = 26;
  EXPECT_FALSE(transport.Execute(cdb, ScsiDirection::Out, b.bytes, length, 300));
}

// Drives are offered in the order they were added. The one that fails to open reports its node and
// error code. The foreign device still opens, and its record holds "FLASH". OpenedDrives lists
// every attempt in order, the failed one included.
TEST(ReaderSimUsb, DiscoveryOffersItsDrivesInOrderAndOpensOnlyTheOpenable) {
  SimReaderDiscovery discovery;
  discovery.AddForeignDevice("sdb");
  discovery.AddUnopenable("sdc", {"/dev/sg2", EACCES});
  discovery.AddReader("sr0", {.id = 2});
  EXPECT_EQ(discovery.CandidateDrives(), (std::vector<std::string>{"sdb", "sdc", "sr0"}));
  DriveOpenFailure failure;
  EXPECT_EQ(discovery.OpenDrive("sdc", failure), nullptr);
  EXPECT_EQ(failure.node, "/dev/sg2");
  EXPECT_EQ(failure.error, EACCES);
  auto transport = discovery.OpenDrive("sdb", failure);
  ASSERT_NE(transport, nullptr);
  uint8_t cdb[6] = {0xEF, 0x03}, record[32] = {};
  uint32_t length = 32;
  ASSERT_TRUE(transport->Execute(cdb, ScsiDirection::In, record, length, 300));
  EXPECT_NE(std::string(reinterpret_cast<char*>(record), 32).find("FLASH"), std::string::npos);
  EXPECT_EQ(discovery.OpenedDrives(), (std::vector<std::string>{"sdc", "sdb"}));
}

// The faulty-memory reader is chosen by a user id, checked like the other settings.
TEST(ReaderSimOptions, FlipUserTakesAUserIdAndRefusesAnythingElse) {
  // Accepted values run from 1 to 4294967295, the full 32-bit range except 0. Without flipuser it
  // stays 0. Zero, an empty value, a missing '=', a sign, 2^32 and trailing characters are all
  // refused.
  const struct {
    const char* spec;
    bool ok;
    uint32_t flipUser;
  } cases[] = {
      {"id=2,flipuser=7", true, 7},
      {"flipuser=4294967295", true, 4294967295u},
      {"id=2", true, 0},
      {"flipuser=0", false, 0},
      {"flipuser=", false, 0},
      {"flipuser", false, 0},
      {"flipuser=-1", false, 0},
      {"flipuser=4294967296", false, 0},
      {"flipuser=7x", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    SimReaderConfig config;
    std::string error;
    EXPECT_EQ(ParseReaderSpec(c.spec, config, error), c.ok);
    if (c.ok) {
      EXPECT_EQ(config.flipUser, c.flipUser);
    } else {
      // rfind with position 0 tests whether the error text starts with the given prefix.
      EXPECT_EQ(error.rfind("bad value for flipuser", 0), 0u) << error;
    }
  }
  // The usage text must also document the option, as flipuser=U.
  EXPECT_NE(std::string(SimUsage()).find("flipuser=U"), std::string::npos);
}

}  // namespace
