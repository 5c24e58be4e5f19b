// The reader simulator itself, driven by a raw client over its pty so that
// the tests of the real serial code stand on a peer that is known to be right.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/ticks.h"
#include "protocol/packet_frame.h"
#include "reader-sim/reader_sim.h"
#include "support/temp_home.h"

namespace {

// The host end of the line, without CSerial: plain reads and writes with a
// deadline, so a fault in the simulator cannot hide behind one in the client.
class RawLine {
 public:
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

  void Write(const uint8_t* data, size_t length) { ASSERT_EQ(write(fd, data, length), static_cast<ssize_t>(length)); }
  void Write(const std::vector<uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }

  // Up to `length` bytes; stops early when nothing comes for `quietMs`.
  std::vector<uint8_t> Read(size_t length, int quietMs = 1000) {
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
    PacketBuffer b;
    InitPacket(b, code, id, true);
    b.SetU16(OFFSET_LENGTH, static_cast<uint16_t>(params.size()));
    std::memcpy(b.bytes + OFFSET_PARAMS, params.data(), params.size());
    SetChecksum(b, true);
    Write(b.bytes, COMMAND_PACKET_SIZE);
    return Receive(COMMAND_PACKET_SIZE, quietMs);
  }

  // The host's data packet of a write command; returns the reader's data packet.
  PacketBuffer Data(uint8_t id, uint16_t code, const std::vector<uint8_t>& data) {
    PacketBuffer b;
    InitPacket(b, code, id, false);
    b.SetU16(OFFSET_LENGTH, static_cast<uint16_t>(data.size()));
    std::memcpy(b.bytes + OFFSET_PARAMS, data.data(), data.size());
    SetChecksum(b, false);
    Write(b.bytes, data.size() + 10);
    return ReceiveData();
  }

  PacketBuffer ReceiveData() {
    PacketBuffer b;
    auto header = Read(PACKET_HEADER_SIZE);
    std::memcpy(b.bytes, header.data(), header.size());
    size_t n = b.U16(OFFSET_LENGTH);
    if (header.size() == PACKET_HEADER_SIZE && n <= MAX_DATA_LENGTH) {
      auto rest = Read(n + 2);
      std::memcpy(b.bytes + PACKET_HEADER_SIZE, rest.data(), rest.size());
    }
    return b;
  }

  PacketBuffer Receive(size_t length, int quietMs = 1000) {
    PacketBuffer b;
    auto got = Read(length, quietMs);
    std::memcpy(b.bytes, got.data(), got.size());
    received = got.size();
    return b;
  }

  size_t received = 0;

 private:
  int fd = -1;
};

bool IsReply(const PacketBuffer& b, uint16_t code) { return CheckReply(b, MAGIC_REPLY, code); }

std::vector<uint8_t> Password(const char* text) {
  std::vector<uint8_t> p(14, 0);
  std::memcpy(p.data(), text, std::strlen(text));
  return p;
}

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

}  // namespace
