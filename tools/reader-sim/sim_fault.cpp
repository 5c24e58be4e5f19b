/*
 * Corrupts one outgoing packet in place for a scripted Fault. CutShort and Silent hit any packet,
 * images included. The other kinds need a header and rewrite a field. WrongCode, WrongMagic and
 * OversizeLength then recompute the checksum over the span Covered picks, so only the intended
 * field is wrong.
 */
#include "reader-sim/sim_fault.h"

#include "protocol/packet_frame.h"

namespace {

uint16_t GetU16(const std::vector<uint8_t>& p, size_t at) { return static_cast<uint16_t>(p[at] | (p[at + 1] << 8)); }

void PutU16(std::vector<uint8_t>& p, size_t at, uint16_t value) {
  p[at] = static_cast<uint8_t>(value);
  p[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Bytes the checksum covers: a reply packet is 26 bytes, anything else is
// a data packet whose length field says.
size_t Covered(const std::vector<uint8_t>& p) {
  if (p.size() == COMMAND_PACKET_SIZE && GetU16(p, OFFSET_MAGIC) == MAGIC_REPLY) return COMMAND_CHECKSUM_OFFSET;
  return p.size() - 2;
}

void Reseal(std::vector<uint8_t>& p) {
  size_t covered = Covered(p);
  PutU16(p, covered, FrameChecksum(p.data(), covered));
}

}  // namespace

void DamagePacket(const Fault& fault, std::vector<uint8_t>& packet, bool image) {
  if (packet.empty()) return;
  switch (fault.kind) {
    case FaultKind::CutShort: {
      // A value of 0, or one not below the size, falls back to half: a 26-byte reply with value 0
      // keeps 13 bytes.
      size_t keep = fault.value == 0 || fault.value >= packet.size() ? packet.size() / 2 : fault.value;
      packet.resize(keep);
      return;
    }
    case FaultKind::Silent:
      packet.clear();
      return;
    default:
      break;
  }
  if (image || packet.size() < PACKET_HEADER_SIZE + 2) return;
  switch (fault.kind) {
    case FaultKind::BadChecksum:
      ++packet[packet.size() - 2];
      break;
    case FaultKind::WrongCode:
      PutU16(packet, OFFSET_CODE, static_cast<uint16_t>(GetU16(packet, OFFSET_CODE) + 1));
      Reseal(packet);
      break;
    case FaultKind::WrongMagic: {
      bool reply = GetU16(packet, OFFSET_MAGIC) == MAGIC_REPLY;
      size_t covered = Covered(packet);
      // covered is taken before the swap, so the checksum span still follows the packet as it was
      // built.
      PutU16(packet, OFFSET_MAGIC, reply ? MAGIC_DATA_IN : MAGIC_REPLY);
      PutU16(packet, covered, FrameChecksum(packet.data(), covered));
      break;
    }
    case FaultKind::OversizeLength: {
      uint16_t length = fault.value ? static_cast<uint16_t>(fault.value) : 600;
      // Zero-pads the payload to the announced length plus two checksum bytes, so length 600 makes
      // a packet of header + 602 bytes.
      packet.resize(PACKET_HEADER_SIZE + length + 2, 0);
      PutU16(packet, OFFSET_LENGTH, length);
      Reseal(packet);
      break;
    }
    default:
      break;
  }
}
