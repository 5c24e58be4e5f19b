#pragma once
// Cuts a byte stream from the host into command packets and host data
// packets. Bytes that do not start a packet with a valid checksum are
// skipped one at a time, so the scanner finds the next packet after noise,
// a cut-short packet or a broken checksum.
#include <cstddef>
#include <cstdint>
#include <vector>

enum class HostPacketKind { Command, Data };

struct HostPacket {
  HostPacketKind kind;
  std::vector<uint8_t> bytes;
};

class FrameScanner {
 public:
  void Feed(const uint8_t* data, size_t length);
  // The next complete packet; false when more bytes are needed.
  bool Next(HostPacket& packet);
  size_t SkippedBytes() const { return skipped; }
  size_t Pending() const { return buffer.size(); }
  // The host has gone quiet with a partial packet pending: it gave up on it.
  // Drops its first byte so that a packet hidden behind it can be found;
  // call Next again, and again after that, while bytes remain pending.
  void SkipStalled() { Skip(buffer.empty() ? 0 : 1); }

 private:
  void Skip(size_t count);
  std::vector<uint8_t> buffer;
  size_t skipped = 0;
};
