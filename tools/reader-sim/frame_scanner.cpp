/*
 * FrameScanner keeps a byte buffer that Feed appends to. Next finds the first command or data
 * magic, works out the packet's length, checks its trailing checksum and removes a valid packet
 * from the buffer whole. Skip drops leading bytes and adds them to the skipped count.
 */
#include "reader-sim/frame_scanner.h"

#include "protocol/packet_frame.h"

namespace {

// Magics as they travel, low byte first.
bool StartsCommand(const uint8_t* p) { return p[0] == 0x55 && p[1] == 0xAA; }
bool StartsData(const uint8_t* p) { return p[0] == 0x5A && p[1] == 0xA5; }

}  // namespace

void FrameScanner::Feed(const uint8_t* data, size_t length) { buffer.insert(buffer.end(), data, data + length); }

void FrameScanner::Skip(size_t count) {
  buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
  skipped += count;
}

bool FrameScanner::Next(HostPacket& packet) {
  for (;;) {
    size_t start = 0;
    while (start + 1 < buffer.size() && !StartsCommand(&buffer[start]) && !StartsData(&buffer[start])) ++start;
    // No magic was found, so all bytes are noise except perhaps a final byte that could be the
    // first half of a magic.
    if (start + 1 >= buffer.size()) {
      // Keep a last byte that may begin a magic.
      bool maybeMagic = !buffer.empty() && (buffer.back() == 0x55 || buffer.back() == 0x5A);
      Skip(buffer.size() - (maybeMagic ? 1 : 0));
      return false;
    }
    Skip(start);
    bool command = StartsCommand(buffer.data());
    size_t total = COMMAND_PACKET_SIZE;
    if (!command) {
      // A data packet's length field sits in its header, so the whole header must be present
      // before the length can be read.
      if (buffer.size() < PACKET_HEADER_SIZE) return false;
      size_t n = static_cast<size_t>(buffer[OFFSET_LENGTH] | (buffer[OFFSET_LENGTH + 1] << 8));
      // An impossible length means this magic was noise. Dropping one byte and rescanning lets a
      // real packet behind it still be found.
      if (n > MAX_DATA_LENGTH) {
        Skip(1);
        continue;
      }
      // Total size is the header, then n payload bytes, then the two checksum bytes.
      total = PACKET_HEADER_SIZE + n + 2;
    }
    if (buffer.size() < total) return false;
    // The checksum is stored low byte first and covers every byte before it.
    size_t covered = total - 2;
    uint16_t sum = static_cast<uint16_t>(buffer[covered] | (buffer[covered + 1] << 8));
    if (sum != FrameChecksum(buffer.data(), covered)) {
      Skip(1);
      continue;
    }
    packet.kind = command ? HostPacketKind::Command : HostPacketKind::Data;
    packet.bytes.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(total));
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(total));
    return true;
  }
}
