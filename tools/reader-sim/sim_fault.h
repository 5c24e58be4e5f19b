#pragma once
// Faults a simulated reader can be scripted to show: a refusal with an error
// code, or damage to what it sends (checksum, echoed code, magic, length),
// silence, a cut-short answer or a late one.
#include <cstdint>
#include <vector>

enum class FaultKind {
  Error,           // result word 1 and `value` as the error code; the command is not carried out
  BadChecksum,     // checksum off by one
  WrongCode,       // echoed command code + 1 (checksum still right)
  WrongMagic,      // reply magic and data magic swapped (checksum still right)
  Silent,          // no answer at all; the command is not carried out
  CutShort,        // only the first `value` bytes are sent (0: half of them)
  OversizeLength,  // data packet whose length field is `value` (default 600), sent in full
  Delay,           // the answer leaves `value` ms late
};

// Which packet of an answer the fault hits: the 26-byte reply, or what
// follows it (the reader's data packet, or the raw image).
enum class FaultPacket { Reply, Data };

struct Fault {
  FaultKind kind = FaultKind::Error;
  uint32_t value = 0;
  FaultPacket packet = FaultPacket::Reply;

  static Fault Error(uint16_t code) { return {FaultKind::Error, code}; }
  static Fault BadChecksum() { return {FaultKind::BadChecksum}; }
  static Fault WrongCode() { return {FaultKind::WrongCode}; }
  static Fault WrongMagic() { return {FaultKind::WrongMagic}; }
  static Fault Silent() { return {FaultKind::Silent}; }
  static Fault CutShort(uint32_t keep = 0) { return {FaultKind::CutShort, keep}; }
  static Fault OversizeLength(uint16_t length = 600) {
    return {FaultKind::OversizeLength, length, FaultPacket::Data};
  }
  static Fault Delay(uint32_t ms) { return {FaultKind::Delay, ms}; }
  // The same fault on the data packet or image instead of the reply.
  Fault OnData() const { return {kind, value, FaultPacket::Data}; }
};

// Scripted call number that matches every call.
constexpr int EVERY_CALL = 0;

// Damages one outgoing packet as `fault` says (Error, Silent and Delay are the
// reader's business and leave the bytes alone). `image` marks the raw image,
// which has no header to damage.
void DamagePacket(const Fault& fault, std::vector<uint8_t>& packet, bool image);
