/*
 * Tests CSerial on the slave end of a pty held by PtyPeer, which sends and receives bytes and
 * reads back the line settings from the other end. The fixture opens the port with events enabled.
 * The tests then cover open and close rules, exclusive access, COM names resolved through the port
 * map directory, and raw line settings. They also cover reads that end at an inter-byte gap or at
 * their budget, time-outs, purging, a hung-up line and refused modes, and they check
 * ApplyLineSettings on plain termios structures without a port. ExpectUsable is the shared proof
 * that a port still moves bytes both ways after a refused call.
 */
#include "link/serial_port.h"

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <vector>

#include "link/pty_peer.h"
#include "platform/paths.h"
#include "platform/ticks.h"
#include "support/temp_home.h"

namespace {

// Byte i is seed + 13 * i, wrapping at 256: Pattern(3) is {1, 14, 27}, and Pattern(5, 3) is {3,
// 16, 29, 42, 55}.
std::vector<uint8_t> Pattern(size_t count, uint8_t seed = 1) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 13);
  return bytes;
}

class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer.Ready());
    // The last argument enables events; without it, bounded transfers are refused, as the
    // SerialPortWithoutEvents test shows.
    ASSERT_EQ(port.Open(peer.SlavePath(), 2048, 2048, true), SERIAL_OK);
  }

  // Proves the port still carries bytes both ways.
  void ExpectUsable(CSerial& serial) {
    std::vector<uint8_t> out = Pattern(26, 7);
    uint32_t written = 0;
    // A 26-byte write must go out whole within 1000 ms, and the peer must get exactly those bytes.
    EXPECT_EQ(serial.Write(out.data(), 26, &written, nullptr, 1000), SERIAL_OK);
    EXPECT_EQ(written, 26u);
    EXPECT_EQ(peer.Receive(26), out);

    ASSERT_TRUE(peer.Send(Pattern(5, 3)));
    uint8_t in[5] = {};
    uint32_t got = 0;
    // The five waiting bytes must come back intact within the 1000 ms budget.
    EXPECT_EQ(serial.Read(in, 5, &got, nullptr, 1000), SERIAL_OK);
    EXPECT_EQ(std::vector<uint8_t>(in, in + got), Pattern(5, 3));
  }

  PtyPeer peer;
  CSerial port;
};

}  // namespace

TEST(SerialPortClosed, EveryOperationButOpenAndCloseFailsWithNotOpen) {
  CSerial port;
  uint8_t bytes[4] = {};
  // Starts at 99 so that the test can see the failed Read and Write reset it.
  uint32_t count = 99;
  SerialCompletion record;
  const std::pair<const char*, std::function<uint32_t()>> operations[] = {
      {"Configure", [&] { return port.Configure(9600, 8, 0, 0); }},
      {"SetEventMask", [&] { return port.SetEventMask(SERIAL_EV_RXCHAR); }},
      {"WaitForEvent", [&] { return port.WaitForEvent(nullptr, 10); }},
      {"SetHandshake", [&] { return port.SetHandshake(0); }},
      {"SetReadTimeoutMode", [&] { return port.SetReadTimeoutMode(0); }},
      {"Write", [&] { return port.Write(bytes, 4, &count, nullptr, 10); }},
      {"Read", [&] { return port.Read(bytes, 4, &count, &record, 10); }},
      {"Purge", [&] { return port.Purge(); }},
  };
  // Each call must fail with SERIAL_NOT_OPEN and also leave that code in LastError.
  for (const auto& [name, operation] : operations) {
    EXPECT_EQ(operation(), SERIAL_NOT_OPEN) << name;
    EXPECT_EQ(port.LastError(), SERIAL_NOT_OPEN) << name;
  }
  EXPECT_EQ(count, 0u);
  // Closing a port that was never opened succeeds and resets LastError to SERIAL_OK.
  EXPECT_EQ(port.Close(), SERIAL_OK);
  EXPECT_EQ(port.LastError(), SERIAL_OK);
}

TEST(SerialPortClosed, MissingDeviceGivesItsErrnoAndStaysClosed) {
  CSerial port;
  // A failed open returns the system errno, here ENOENT, as its result.
  EXPECT_EQ(port.Open("/dev/veyra-no-such-tty", 2048, 2048, true), uint32_t(ENOENT));
  EXPECT_FALSE(port.IsOpen());
  // A later call still sees a closed port.
  EXPECT_EQ(port.Purge(), SERIAL_NOT_OPEN);
}

TEST_F(SerialPortTest, SecondOpenIsRefusedAndTheFirstStaysUsable) {
  // The second Open on the same object is refused with SERIAL_ALREADY_OPEN, and the first handle
  // keeps working.
  EXPECT_EQ(port.Open(peer.SlavePath(), 2048, 2048, true), SERIAL_ALREADY_OPEN);
  EXPECT_EQ(port.LastError(), SERIAL_ALREADY_OPEN);
  EXPECT_TRUE(port.IsOpen());
  ExpectUsable(port);
}

TEST_F(SerialPortTest, PortIsExclusiveUntilClosed) {
  CSerial other;
  uint32_t refused = other.Open(peer.SlavePath(), 2048, 2048, true);
  // Either errno is accepted for the refusal.
  EXPECT_TRUE(refused == uint32_t(EWOULDBLOCK) || refused == uint32_t(EBUSY)) << refused;
  EXPECT_FALSE(other.IsOpen());
  ExpectUsable(port);

  // Once the first port closes, the same path opens for another object.
  EXPECT_EQ(port.Close(), SERIAL_OK);
  EXPECT_EQ(other.Open(peer.SlavePath(), 2048, 2048, true), SERIAL_OK);
  ExpectUsable(other);
}

TEST(SerialPortNames, ComNameResolvesThroughThePortMap) {
  ScopedTempHome home;
  PtyPeer peer;
  ASSERT_TRUE(peer.Ready());
  std::filesystem::create_directories(PortMapDirectory());
  // COM3 becomes a symlink to the pty slave in the port map directory, and Open resolves the name
  // through it.
  std::filesystem::create_symlink(peer.SlavePath(), PortMapDirectory() + "COM3");

  CSerial port;
  ASSERT_EQ(port.Open("COM3", 2048, 2048, true), SERIAL_OK);
  uint8_t byte = 0x5A;
  // A null bytesWritten is accepted.
  ASSERT_EQ(port.Write(&byte, 1, nullptr, nullptr, 1000), SERIAL_OK);
  EXPECT_EQ(peer.Receive(1), std::vector<uint8_t>{0x5A});
}

TEST_F(SerialPortTest, OpenLeavesARawLineThatPassesEveryByteValue) {
  termios settings = peer.SlaveSettings();
  // The line is raw: no canonical input, echo or signals here, and below no CR translation,
  // software flow control, stripping or output processing. VMIN and VTIME are zero, so a driver
  // read returns immediately with what is there.
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(settings.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
  EXPECT_EQ(settings.c_oflag & OPOST, 0u);
  EXPECT_EQ(settings.c_cc[VMIN], 0);
  EXPECT_EQ(settings.c_cc[VTIME], 0);
  // Open alone sets the event mask to break, error and received character.
  EXPECT_EQ(port.EventMask(), SERIAL_EV_BREAK | SERIAL_EV_ERR | SERIAL_EV_RXCHAR);

  std::vector<uint8_t> all(256);
  for (size_t i = 0; i < all.size(); ++i) all[i] = uint8_t(i);
  // All 256 values are sent once, so any translation would show in the compare.
  ASSERT_TRUE(peer.Send(all));
  std::vector<uint8_t> in(256);
  uint32_t got = 0;
  EXPECT_EQ(port.Read(in.data(), 256, &got, nullptr, 2000), SERIAL_OK);
  in.resize(got);
  EXPECT_EQ(in, all);
}

TEST_F(SerialPortTest, ReadEndsAfterTheGapWithWhatArrived) {
  std::vector<uint8_t> reply = Pattern(26);
  // Only 10 of the 26 reply bytes are sent.
  ASSERT_TRUE(peer.Send({reply.begin(), reply.begin() + 10}));
  uint8_t in[26] = {};
  uint32_t got = 0;
  uint64_t start = TickMs();
  EXPECT_EQ(port.Read(in, 26, &got, nullptr, 5000), SERIAL_OK);
  EXPECT_LT(TickMs() - start, 2500u) << "ended by the total time-out, not the gap";
  // The result is SERIAL_OK with the 10 bytes that came, not a time-out.
  ASSERT_EQ(got, 10u);
  EXPECT_EQ(std::vector<uint8_t>(in, in + 10), std::vector<uint8_t>(reply.begin(), reply.begin() + 10));

  // The rest is still there for the next read.
  ASSERT_TRUE(peer.Send({reply.begin() + 10, reply.end()}));
  EXPECT_EQ(port.Read(in, 26, &got, nullptr, 2000), SERIAL_OK);
  // The second read returns just the remaining 16 bytes.
  EXPECT_EQ(std::vector<uint8_t>(in, in + got), std::vector<uint8_t>(reply.begin() + 10, reply.end()));
}

TEST_F(SerialPortTest, ReadOfNothingTimesOutAtItsBudget) {
  uint8_t in[26];
  uint32_t got = 99;
  uint64_t start = TickMs();
  // With nothing sent, the read gives SERIAL_TIMEOUT at its 200 ms budget; the 195 ms floor allows
  // for tick rounding.
  EXPECT_EQ(port.Read(in, 26, &got, nullptr, 200), SERIAL_TIMEOUT);
  uint64_t elapsed = TickMs() - start;
  EXPECT_GE(elapsed, 195u);
  EXPECT_LT(elapsed, 2000u);
  // got is reset to 0, and the time-out code is kept in LastError.
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(port.LastError(), SERIAL_TIMEOUT);

  // The timed-out read is over: what arrives later goes whole to the next one.
  ASSERT_TRUE(peer.Send(Pattern(26)));
  EXPECT_EQ(port.Read(in, 26, &got, nullptr, 2000), SERIAL_OK);
  EXPECT_EQ(std::vector<uint8_t>(in, in + got), Pattern(26));
}

TEST_F(SerialPortTest, WithoutTheGapModeAShortReadTimesOut) {
  // Mode 1 turns off the gap, so the read now waits its whole budget for all 26 bytes.
  ASSERT_EQ(port.SetReadTimeoutMode(1), SERIAL_OK);
  ASSERT_TRUE(peer.Send(Pattern(10)));
  uint8_t in[26];
  uint32_t got = 0;
  uint64_t start = TickMs();
  EXPECT_EQ(port.Read(in, 26, &got, nullptr, 200), SERIAL_TIMEOUT);
  EXPECT_GE(TickMs() - start, 195u);
  // A timed-out read still reports the 10 bytes it did take.
  EXPECT_EQ(got, 10u);

  // Back in mode 0, a 4-byte arrival ends the read at the gap.
  ASSERT_EQ(port.SetReadTimeoutMode(0), SERIAL_OK);
  ASSERT_TRUE(peer.Send(Pattern(4)));
  EXPECT_EQ(port.Read(in, 26, &got, nullptr, 2000), SERIAL_OK);
  EXPECT_EQ(got, 4u);
}

TEST_F(SerialPortTest, WriteThatCannotDrainTimesOut) {
  // Nobody reads the master side, so the pty fills up.
  std::vector<uint8_t> flood(1 << 20, 0x55);
  uint32_t written = 0;
  uint64_t start = TickMs();
  // One MiB with a 200 ms budget cannot drain, so the write ends with SERIAL_TIMEOUT.
  EXPECT_EQ(port.Write(flood.data(), uint32_t(flood.size()), &written, nullptr, 200), SERIAL_TIMEOUT);
  EXPECT_GE(TickMs() - start, 195u);
  // Part of the flood went out before the time-out, and the count says how much.
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, flood.size());
}

TEST_F(SerialPortTest, PurgeDropsWhatWaitsInTheReceiveQueue) {
  ASSERT_TRUE(peer.Send(Pattern(26)));
  // Purge drops the 26 waiting bytes, so the following 100 ms read finds nothing.
  EXPECT_EQ(port.Purge(), SERIAL_OK);
  uint8_t in[26];
  uint32_t got = 99;
  EXPECT_EQ(port.Read(in, 26, &got, nullptr, 100), SERIAL_TIMEOUT);
  EXPECT_EQ(got, 0u);
}

TEST_F(SerialPortTest, HungUpLineFailsTransfersWithoutWaiting) {
  peer.Hangup();
  uint8_t bytes[26] = {};
  uint32_t count = 99;
  // A long budget: reaching it would give the time-out code instead of EIO.
  EXPECT_EQ(port.Read(bytes, 26, &count, nullptr, 30000), uint32_t(EIO));
  EXPECT_EQ(count, 0u);
  // Write and WaitForEvent fail with EIO too, each with a budget long enough that a time-out code
  // would show instead.
  EXPECT_EQ(port.Write(bytes, 26, &count, nullptr, 30000), uint32_t(EIO));
  EXPECT_EQ(port.WaitForEvent(nullptr, 30000), uint32_t(EIO));
  // Purge also fails, but the port counts as open until Close, which then succeeds.
  EXPECT_NE(port.Purge(), SERIAL_OK);
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(port.Close(), SERIAL_OK);
}

TEST_F(SerialPortTest, ModeValuesOutsideTheTableAreRefused) {
  // Read-timeout modes 0 and 1 are accepted and 2 is refused; handshake modes 0 to 2 reach the
  // line, while 3 is refused with SERIAL_BAD_MODE.
  EXPECT_EQ(port.SetReadTimeoutMode(2), SERIAL_BAD_MODE);
  EXPECT_EQ(port.SetHandshake(3), SERIAL_BAD_MODE);
  EXPECT_EQ(port.LastError(), SERIAL_BAD_MODE);
  ExpectUsable(port);
}

TEST_F(SerialPortTest, HandshakeOnALineWithoutModemControlFailsCleanly) {
  // A pty has no DTR or RTS: the modem-line ioctls answer ENOTTY.
  termios before = peer.SlaveSettings();
  // All three handshake modes give ENOTTY on a pty.
  for (uint32_t mode : {0u, 1u, 2u}) EXPECT_EQ(port.SetHandshake(mode), uint32_t(ENOTTY)) << mode;
  termios after = peer.SlaveSettings();
  // A failed handshake leaves the hardware and software flow-control flags as they were.
  EXPECT_EQ(after.c_cflag & CRTSCTS, before.c_cflag & CRTSCTS);
  EXPECT_EQ(after.c_iflag & (IXON | IXOFF), before.c_iflag & (IXON | IXOFF));
  ExpectUsable(port);
}

TEST_F(SerialPortTest, ConfigureSetsEachReaderBaudRate) {
  // The five reader rates and their termios speed constants.
  const std::pair<uint32_t, speed_t> rates[] = {
      {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
  for (const auto& [baud, speed] : rates) {
    ASSERT_EQ(port.Configure(baud, 8, 0, 0), SERIAL_OK) << baud;
    termios settings = peer.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&settings), speed) << baud;
    // Each Configure with parity 0 and stop-bit value 0 gives eight data bits, no parity and one
    // stop bit.
    EXPECT_EQ(settings.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB), 0u);
  }
  // Stop-bit values 1 and 2 both set CSTOPB, as SizeSpeedAndStopBits also shows; 0 clears it and 3
  // is refused.
  ASSERT_EQ(port.Configure(9600, 8, 0, 2), SERIAL_OK);
  EXPECT_NE(peer.SlaveSettings().c_cflag & CSTOPB, 0u);
}

TEST_F(SerialPortTest, ConfigureRefusesWhatTheLineCannotTakeAndStaysOpen) {
  struct Case {
    uint32_t baud;
    uint8_t dataBits, parity, stopBits;
  };
  // An unlisted rate, 9 or 4 data bits, and stop-bit value 3 are each refused with EINVAL.
  for (const Case& c : {Case{1234, 8, 0, 0}, Case{9600, 9, 0, 0}, Case{9600, 4, 0, 0}, Case{9600, 8, 0, 3}}) {
    EXPECT_EQ(port.Configure(c.baud, c.dataBits, c.parity, c.stopBits), uint32_t(EINVAL)) << c.baud;
  }
  // A pty always carries 8 bits without parity; asking for parity there must
  // fail or leave it off, never claim a parity the line does not have.
  uint32_t result = port.Configure(9600, 8, 2, 0);
  EXPECT_TRUE(result == SERIAL_OK || result == uint32_t(EINVAL)) << result;
  EXPECT_EQ(peer.SlaveSettings().c_cflag & PARENB, 0u);
  // A refused Configure leaves the port open and usable.
  EXPECT_TRUE(port.IsOpen());
  ExpectUsable(port);
}

TEST(SerialLineSettings, ParityCheckIsOnExactlyWhenParityIsNotNone) {
  struct Case {
    uint8_t parity;
    bool enabled, odd, sticky;
  };
  // 0 is no parity, 1 odd and 2 even. 3 and 4 add CMSPAR, which with PARODD selects mark parity
  // and without it space parity, and 7 is taken as even.
  const Case cases[] = {
      {0, false, false, false}, {1, true, true, false}, {2, true, false, false},
      {3, true, true, true},    {4, true, false, true}, {7, true, false, false},
  };
  for (const Case& c : cases) {
    termios settings{};
    settings.c_cflag = PARENB | PARODD | CMSPAR;  // leftovers must not survive
    ASSERT_EQ(ApplyLineSettings(settings, 19200, 8, c.parity, 0), SERIAL_OK);
    EXPECT_EQ((settings.c_cflag & PARENB) != 0, c.enabled) << int(c.parity);
    // INPCK follows PARENB, so input parity checking is on exactly when parity is enabled.
    EXPECT_EQ((settings.c_iflag & INPCK) != 0, c.enabled) << int(c.parity);
    EXPECT_EQ((settings.c_cflag & PARODD) != 0, c.odd) << int(c.parity);
    EXPECT_EQ((settings.c_cflag & CMSPAR) != 0, c.sticky) << int(c.parity);
  }
}

TEST(SerialLineSettings, SizeSpeedAndStopBits) {
  termios settings{};
  // Seven data bits and stop-bit value 1, which sets CSTOPB; both the input and the output speed
  // are set.
  ASSERT_EQ(ApplyLineSettings(settings, 57600, 7, 0, 1), SERIAL_OK);
  EXPECT_EQ(settings.c_cflag & CSIZE, tcflag_t(CS7));
  EXPECT_NE(settings.c_cflag & CSTOPB, 0u);
  EXPECT_EQ(cfgetispeed(&settings), speed_t(B57600));
  // Reusing the same settings shows that the second call clears CSTOPB and replaces the size and
  // speed.
  ASSERT_EQ(ApplyLineSettings(settings, 115200, 8, 0, 0), SERIAL_OK);
  EXPECT_EQ(settings.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(settings.c_cflag & CSTOPB, 0u);
  EXPECT_EQ(cfgetospeed(&settings), speed_t(B115200));
}

TEST_F(SerialPortTest, WaitForEventSeesAReceivedCharacter) {
  ASSERT_EQ(port.SetEventMask(SERIAL_EV_RXCHAR), SERIAL_OK);
  // With no byte waiting, the wait times out after 100 ms and EventResult stays 0.
  EXPECT_EQ(port.WaitForEvent(nullptr, 100), SERIAL_TIMEOUT);
  EXPECT_EQ(port.EventResult(), 0u);
  ASSERT_TRUE(peer.Send({0x42}));
  EXPECT_EQ(port.WaitForEvent(nullptr, 2000), SERIAL_OK);
  // After one byte arrives, EventResult names the received-character event.
  EXPECT_EQ(port.EventResult(), SERIAL_EV_RXCHAR);
}

TEST_F(SerialPortTest, OwnCompletionRecordLeavesAnUnfinishedTransferPending) {
  uint8_t in[8] = {};
  SerialCompletion record;
  // With its own record, a Read that cannot finish returns SERIAL_OK and marks the record pending
  // instead of reporting a time-out.
  EXPECT_EQ(port.Read(in, 8, nullptr, &record, 100), SERIAL_OK);
  EXPECT_TRUE(record.pending);

  ASSERT_TRUE(peer.Send(Pattern(3)));
  ASSERT_EQ(port.WaitForEvent(nullptr, 2000), SERIAL_OK);
  // Reading again with the same record after the event completes the pending transfer, with
  // transferred 3 and the three bytes in the buffer.
  EXPECT_EQ(port.Read(in, 8, nullptr, &record, 100), SERIAL_OK);
  EXPECT_FALSE(record.pending);
  EXPECT_EQ(record.transferred, 3u);
  EXPECT_EQ(std::vector<uint8_t>(in, in + 3), Pattern(3));
}

TEST(SerialPortWithoutEvents, OnlyAnUnboundedTransferWithoutRecordIsAllowed) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ready());
  CSerial port;
  // Opened with zero sizes and events off.
  ASSERT_EQ(port.Open(peer.SlavePath(), 0, 0, false), SERIAL_OK);
  uint8_t bytes[4] = {1, 2, 3, 4};
  SerialCompletion record;
  // Without events, a bounded budget or a completion record makes Read, Write and WaitForEvent
  // fail with SERIAL_INVALID_FUNCTION.
  EXPECT_EQ(port.Read(bytes, 4, nullptr, nullptr, 200), SERIAL_INVALID_FUNCTION);
  EXPECT_EQ(port.Read(bytes, 4, nullptr, &record, SERIAL_INFINITE), SERIAL_INVALID_FUNCTION);
  EXPECT_EQ(port.Write(bytes, 4, nullptr, nullptr, 200), SERIAL_INVALID_FUNCTION);
  EXPECT_EQ(port.WaitForEvent(nullptr, 200), SERIAL_INVALID_FUNCTION);
  EXPECT_EQ(port.LastError(), SERIAL_INVALID_FUNCTION);

  // Only SERIAL_INFINITE without a record works on such a port.
  EXPECT_EQ(port.Write(bytes, 4, nullptr, nullptr, SERIAL_INFINITE), SERIAL_OK);
  EXPECT_EQ(peer.Receive(4), std::vector<uint8_t>({1, 2, 3, 4}));
  ASSERT_TRUE(peer.Send({9, 8}));
  uint32_t got = 0;
  EXPECT_EQ(port.Read(bytes, 4, &got, nullptr, SERIAL_INFINITE), SERIAL_OK);  // ended by the gap
  EXPECT_EQ(got, 2u);
}
