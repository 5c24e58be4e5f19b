/*
 * Builds, checksums and checks reader packets inside one PacketBuffer. For data packets, the
 * length field decides how many bytes the checksum covers and where it sits.
 */
#include "protocol/packet_frame.h"

#include <cstring>

uint16_t FrameChecksum(const uint8_t* data, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum += data[i];
  // The cast keeps the low 16 bits, so bytes summing to 70000 give 4464.
  return static_cast<uint16_t>(sum);
}

size_t ChecksumCoverage(const PacketBuffer& buffer, bool command) {
  if (command) return COMMAND_CHECKSUM_OFFSET;
  size_t n = buffer.U16(OFFSET_LENGTH);
  // A length field of 504 covers 512 bytes and puts the checksum at offsets 512 and 513. A length
  // of 513 or more returns 0, so no caller writes or reads past the 522-byte buffer.
  return n > MAX_DATA_LENGTH ? 0 : PACKET_HEADER_SIZE + n;
}

size_t PacketLength(const PacketBuffer& buffer, bool command) {
  size_t covered = ChecksumCoverage(buffer, command);
  return covered == 0 ? 0 : covered + 2;
}

void InitPacket(PacketBuffer& buffer, uint16_t code, uint8_t deviceId, bool command) {
  // Zeroing the whole buffer clears what the previous packet left, so unset parameter bytes go out
  // as zero.
  std::memset(buffer.bytes, 0, sizeof buffer.bytes);
  buffer.SetU16(OFFSET_MAGIC, command ? MAGIC_COMMAND : MAGIC_DATA_OUT);
  buffer.bytes[OFFSET_DEVICE_ID] = deviceId;
  buffer.SetU16(OFFSET_CODE, code);
}

void SetChecksum(PacketBuffer& buffer, bool command) {
  size_t covered = ChecksumCoverage(buffer, command);
  if (covered == 0) return;  // no room for an oversize packet's checksum
  buffer.SetU16(covered, FrameChecksum(buffer.bytes, covered));
}

uint16_t CalcChecksum(const PacketBuffer& buffer, bool command) {
  size_t covered = ChecksumCoverage(buffer, command);
  return covered == 0 ? 0 : FrameChecksum(buffer.bytes, covered);
}

bool CheckReply(const PacketBuffer& buffer, uint16_t expectedMagic, uint16_t code) {
  if (buffer.U16(OFFSET_MAGIC) != expectedMagic || buffer.U16(OFFSET_CODE) != code) return false;
  // Only MAGIC_REPLY selects the fixed 24-byte coverage; any other expected magic is checked as a
  // data packet.
  bool command = expectedMagic == MAGIC_REPLY;
  size_t covered = ChecksumCoverage(buffer, command);
  if (covered == 0) return false;
  return buffer.U16(covered) == FrameChecksum(buffer.bytes, covered);
}
