/*
 * Checks the byte layout of reader packets in a PacketBuffer. InitPacket clears the buffer and
 * writes the magic, id and code, the caller sets the length, and SetChecksum appends a 16-bit sum
 * stored low byte first. A command packet holds its checksum at a fixed offset, and a data packet
 * holds it right after its data. CheckReply accepts an incoming packet only when its magic, code
 * and checksum all match, and every routine refuses lengths above MAX_DATA_LENGTH without writing
 * past the buffer.
 */
#include "protocol/packet_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const PacketBuffer& buffer, size_t count) {
  return std::vector<uint8_t>(buffer.bytes, buffer.bytes + count);
}

// A reply packet as a reader would send it, checksum included.
PacketBuffer Reply(uint16_t magic, uint16_t code) {
  // The checksum covers every byte before COMMAND_CHECKSUM_OFFSET and is written at that offset,
  // so the fields must be set before it.
  PacketBuffer reply;
  reply.SetU16(OFFSET_MAGIC, magic);
  reply.SetU16(OFFSET_CODE, code);
  reply.SetU16(OFFSET_RESULT, 0);
  reply.SetU16(COMMAND_CHECKSUM_OFFSET, FrameChecksum(reply.bytes, COMMAND_CHECKSUM_OFFSET));
  return reply;
}

// Fills n data bytes with i * 7, wrapping at 256, and appends the checksum of header plus data
// directly after them.
PacketBuffer DataIn(uint16_t magic, uint16_t code, uint16_t n) {
  PacketBuffer data;
  data.SetU16(OFFSET_MAGIC, magic);
  data.SetU16(OFFSET_CODE, code);
  data.SetU16(OFFSET_LENGTH, n);
  for (size_t i = 0; i < n; ++i) data.bytes[PACKET_HEADER_SIZE + i] = static_cast<uint8_t>(i * 7);
  data.SetU16(PACKET_HEADER_SIZE + n, FrameChecksum(data.bytes, PACKET_HEADER_SIZE + n));
  return data;
}

}  // namespace

TEST(PacketFrame, ConnectionTestCommandHasTheDocumentedBytes) {
  PacketBuffer buffer;
  std::memset(buffer.bytes, 0xEE, sizeof buffer.bytes);  // InitPacket must clear the last answer
  InitPacket(buffer, 0x251, 1, true);
  buffer.SetU16(OFFSET_LENGTH, 0);
  SetChecksum(buffer, true);

  // The nonzero bytes sum to 0x55 + 0xAA + 0x01 + 0x51 + 0x02 = 0x153, which sits at offset 24 as
  // 0x53 then 0x01; id 1 and code 0x251 follow the magic, low byte first.
  std::vector<uint8_t> expected = {0x55, 0xAA, 0x01, 0x00, 0x51, 0x02, 0x00, 0x00};
  expected.resize(24, 0);
  expected.push_back(0x53);
  expected.push_back(0x01);
  EXPECT_EQ(Bytes(buffer, COMMAND_PACKET_SIZE), expected);
  // Every byte past the 26-byte command packet must also be zero.
  for (size_t i = COMMAND_PACKET_SIZE; i < PACKET_BUFFER_SIZE; ++i) ASSERT_EQ(buffer.bytes[i], 0) << i;
  EXPECT_EQ(CalcChecksum(buffer, true), 0x0153);
}

TEST(PacketFrame, ChecksumWrapsAndIsStoredLowByteFirst) {
  PacketBuffer buffer;
  InitPacket(buffer, 0xFFFF, 0xFF, false);
  buffer.SetU16(OFFSET_LENGTH, MAX_DATA_LENGTH);
  std::memset(buffer.bytes + PACKET_HEADER_SIZE, 0xFF, MAX_DATA_LENGTH);
  SetChecksum(buffer, false);

  // 0x5A + 0xA5 + 0xFF (id) + 0xFF + 0xFF (code) + 0x00 + 0x02 (length) + 512 * 0xFF
  uint32_t sum = 0x5A + 0xA5 + 0xFF + 0xFF + 0xFF + 0x02 + 512u * 0xFF;
  // The total is 0x201FE, so the 16-bit checksum keeps only 0x01FE, which proves the sum wraps.
  ASSERT_GT(sum, 0xFFFFu);
  uint16_t wrapped = static_cast<uint16_t>(sum);
  EXPECT_EQ(CalcChecksum(buffer, false), wrapped);
  EXPECT_EQ(buffer.bytes[PACKET_HEADER_SIZE + MAX_DATA_LENGTH], wrapped & 0xFF);
  EXPECT_EQ(buffer.bytes[PACKET_HEADER_SIZE + MAX_DATA_LENGTH + 1], wrapped >> 8);
  // A full packet is the 8-byte header, 512 data bytes and 2 checksum bytes, which fills the whole
  // buffer.
  EXPECT_EQ(PacketLength(buffer, false), PACKET_BUFFER_SIZE);
}

TEST(PacketFrame, EmptyDataPacketIsTenBytesWithHeaderChecksum) {
  PacketBuffer buffer;
  InitPacket(buffer, 0x123, 9, false);
  buffer.SetU16(OFFSET_LENGTH, 0);
  SetChecksum(buffer, false);

  EXPECT_EQ(PacketLength(buffer, false), 10u);
  EXPECT_EQ(buffer.U16(OFFSET_MAGIC), MAGIC_DATA_OUT);
  EXPECT_EQ(buffer.U16(8), FrameChecksum(buffer.bytes, 8));
  // 0x5A + 0xA5 = 0xFF, plus 9 for the id and 0x23 + 0x01 for code 0x123, gives 0x12C, stored at
  // offset 8 after the header.
  EXPECT_EQ(buffer.U16(8), 0x5A + 0xA5 + 9 + 0x23 + 0x01);
}

TEST(PacketFrame, CheckReplyAcceptsOnlyTheExpectedFrame) {
  struct Case {
    const char* name;
    PacketBuffer packet;
    uint16_t expectedMagic;
    bool accepted;
  };
  PacketBuffer badChecksum = Reply(MAGIC_REPLY, 0x251);
  badChecksum.bytes[COMMAND_CHECKSUM_OFFSET] ^= 1;
  PacketBuffer badDataChecksum = DataIn(MAGIC_DATA_IN, 0x251, 20);
  badDataChecksum.bytes[PACKET_HEADER_SIZE + 3] ^= 0x10;
  PacketBuffer rejectedButWellFormed = Reply(MAGIC_REPLY, 0x251);
  // A nonzero result and error code, with the checksum recomputed over the first 24 bytes, still
  // make a well-formed frame: CheckReply judges the frame, not the reader's answer.
  rejectedButWellFormed.SetU16(OFFSET_RESULT, 1);
  rejectedButWellFormed.SetU16(OFFSET_ERROR, 0x1234);
  rejectedButWellFormed.SetU16(COMMAND_CHECKSUM_OFFSET, FrameChecksum(rejectedButWellFormed.bytes, 24));

  const Case cases[] = {
      {"good reply", Reply(MAGIC_REPLY, 0x251), MAGIC_REPLY, true},
      {"reader refused, frame intact", rejectedButWellFormed, MAGIC_REPLY, true},
      {"good data packet", DataIn(MAGIC_DATA_IN, 0x251, 20), MAGIC_DATA_IN, true},
      {"empty data packet", DataIn(MAGIC_DATA_IN, 0x251, 0), MAGIC_DATA_IN, true},
      {"full data packet", DataIn(MAGIC_DATA_IN, 0x251, 512), MAGIC_DATA_IN, true},
      {"another command's code", Reply(MAGIC_REPLY, 0x252), MAGIC_REPLY, false},
      {"command packet echoed back", Reply(MAGIC_COMMAND, 0x251), MAGIC_REPLY, false},
      {"data magic for a command", Reply(MAGIC_DATA_IN, 0x251), MAGIC_REPLY, false},
      {"reply magic for a data packet", DataIn(MAGIC_REPLY, 0x251, 20), MAGIC_DATA_IN, false},
      {"wrong reply checksum", badChecksum, MAGIC_REPLY, false},
      {"wrong data checksum", badDataChecksum, MAGIC_DATA_IN, false},
  };
  // Every case expects code 0x251, so another code, a command echoed back or the wrong kind of
  // packet is refused.
  for (const Case& c : cases) EXPECT_EQ(CheckReply(c.packet, c.expectedMagic, 0x251), c.accepted) << c.name;
}

TEST(PacketFrame, OversizeLengthFieldNeverPassesOrGetsWritten) {
  // The buffer sits between guards so a write past either end shows.
  struct Guarded {
    uint8_t before[16];
    PacketBuffer buffer;
    uint8_t after[64];
  } guarded;
  std::memset(guarded.before, 0xCC, sizeof guarded.before);
  std::memset(guarded.after, 0xCC, sizeof guarded.after);

  for (uint16_t n : {uint16_t(513), uint16_t(0x8000), uint16_t(0xFFFF)}) {
    PacketBuffer& buffer = guarded.buffer;
    InitPacket(buffer, 0x251, 1, false);
    buffer.SetU16(OFFSET_LENGTH, n);
    SetChecksum(buffer, false);
    // For these lengths PacketLength and CalcChecksum give 0 and SetChecksum writes nothing, so
    // the data area stays as InitPacket cleared it.
    EXPECT_EQ(PacketLength(buffer, false), 0u) << n;
    EXPECT_EQ(CalcChecksum(buffer, false), 0) << n;

    buffer.SetU16(OFFSET_MAGIC, MAGIC_DATA_IN);
    EXPECT_FALSE(CheckReply(buffer, MAGIC_DATA_IN, 0x251)) << n;
    for (size_t i = PACKET_HEADER_SIZE; i < PACKET_BUFFER_SIZE; ++i) ASSERT_EQ(buffer.bytes[i], 0) << n;
  }
  // Both guards keep their 0xCC fill, so no routine wrote outside the buffer.
  for (uint8_t b : guarded.before) ASSERT_EQ(b, 0xCC);
  for (uint8_t b : guarded.after) ASSERT_EQ(b, 0xCC);
}
