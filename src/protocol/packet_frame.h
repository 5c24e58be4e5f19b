#pragma once
// The reader's packet frame: fixed 26-byte command and reply packets, data
// packets of up to 512 data bytes, all built and received in one buffer.
#include <cstddef>
#include <cstdint>

constexpr size_t PACKET_HEADER_SIZE = 8;
constexpr size_t MAX_DATA_LENGTH = 512;
constexpr size_t PACKET_BUFFER_SIZE = PACKET_HEADER_SIZE + MAX_DATA_LENGTH + 2;  // 522
constexpr size_t COMMAND_PACKET_SIZE = 26;
constexpr size_t COMMAND_CHECKSUM_OFFSET = 24;

constexpr size_t IMAGE_WIDTH = 242;
constexpr size_t IMAGE_HEIGHT = 266;
constexpr size_t IMAGE_SIZE = IMAGE_WIDTH * IMAGE_HEIGHT;  // 64372

constexpr uint16_t MAGIC_COMMAND = 0xAA55;   // host -> reader command
constexpr uint16_t MAGIC_REPLY = 0x55AA;     // reader -> host reply
constexpr uint16_t MAGIC_DATA_OUT = 0xA55A;  // host -> reader data
constexpr uint16_t MAGIC_DATA_IN = 0x5AA5;   // reader -> host data

// Field offsets shared by every packet kind.
constexpr size_t OFFSET_MAGIC = 0;
constexpr size_t OFFSET_DEVICE_ID = 2;
constexpr size_t OFFSET_CODE = 4;
constexpr size_t OFFSET_LENGTH = 6;
constexpr size_t OFFSET_PARAMS = 8;   // command parameters / data bytes
constexpr size_t OFFSET_RESULT = 8;   // reply result word
constexpr size_t OFFSET_ERROR = 10;   // reply error code or reply data
constexpr size_t OFFSET_PAYLOAD = 12; // payload of a reader data packet

struct PacketBuffer {
  uint8_t bytes[PACKET_BUFFER_SIZE] = {};

  uint16_t U16(size_t offset) const { return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8)); }
  uint32_t U32(size_t offset) const {
    return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<uint32_t>(bytes[offset + 2]) << 16) | (static_cast<uint32_t>(bytes[offset + 3]) << 24);
  }
  void SetU16(size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
  }
  void SetU32(size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  }
};

// Sum of the bytes modulo 65536.
uint16_t FrameChecksum(const uint8_t* data, size_t length);

// Bytes covered by the checksum: 24 for command/reply packets, else 8 + the
// length field. A length field over 512 is outside the frame: returns 0.
size_t ChecksumCoverage(const PacketBuffer& buffer, bool command);

// Total bytes of the packet in the buffer (26, or n + 10 for data packets);
// 0 when the length field is over 512.
size_t PacketLength(const PacketBuffer& buffer, bool command);

void InitPacket(PacketBuffer& buffer, uint16_t code, uint8_t deviceId, bool command);
void SetChecksum(PacketBuffer& buffer, bool command);
uint16_t CalcChecksum(const PacketBuffer& buffer, bool command);
// Magic, echoed code and checksum; a data packet whose length field is over
// 512 never passes.
bool CheckReply(const PacketBuffer& buffer, uint16_t expectedMagic, uint16_t code);
