/*
 * Simulates a USB-attached reader behind vendor SCSI blocks. Execute logs each block, refuses it
 * unless Accepts finds every byte, direction and length right, applies scripted failures, then
 * lets Serve run it. A command or data-out block passes a valid host packet to SimReader, and Take
 * stores the answer. The host then fetches the reply, then either the data header and body or the
 * image. Reply and header wait out the answer's delay and any filler polls, and header and image
 * are held back until the reply is fetched. Execute and the setters share one mutex.
 */
#include "reader-sim/sim_scsi_transport.h"

#include <algorithm>
#include <cstring>

#include "platform/ticks.h"
#include "protocol/packet_frame.h"

namespace {

enum : uint8_t {
  SCSI_VENDOR = 0xEF,
  OP_IDENTIFY_REQUEST = 0x01,
  OP_IDENTIFY_STATUS = 0x02,
  OP_IDENTIFY_RECORD = 0x03,
  OP_COMMAND = 0x11,
  OP_REPLY = 0x12,
  OP_DATA_OUT = 0x13,
  OP_DATA_BODY = 0x14,
  OP_DATA_HEADER = 0x15,
  OP_IMAGE = 0x16,
};

uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A host packet that passes the frame checks, else the reader ignores it.
bool ValidHostPacket(const uint8_t* p, size_t length, bool command) {
  if (command) {
    return length == COMMAND_PACKET_SIZE && U16At(p) == MAGIC_COMMAND &&
           U16At(p + COMMAND_CHECKSUM_OFFSET) == FrameChecksum(p, COMMAND_CHECKSUM_OFFSET);
  }
  // The length field must match the transfer exactly: with n payload bytes the block carries
  // header + n + 2 checksum bytes, and the checksum covers header and payload.
  if (length < PACKET_HEADER_SIZE + 2 || U16At(p) != MAGIC_DATA_OUT) return false;
  size_t n = U16At(p + OFFSET_LENGTH);
  if (n > MAX_DATA_LENGTH || n + PACKET_HEADER_SIZE + 2 != length) return false;
  return U16At(p + PACKET_HEADER_SIZE + n) == FrameChecksum(p, PACKET_HEADER_SIZE + n);
}

}  // namespace

SimUsbDrive::SimUsbDrive(const SimReaderConfig& config) : reader(config), record(Record("Q27", 16)) {}

std::vector<uint8_t> SimUsbDrive::Record(const std::string& text, size_t at, size_t size) {
  // Space-padded to size, or longer when the text runs past it: a 20-byte text at 16 with the
  // default size gives 36 bytes.
  std::vector<uint8_t> bytes(std::max(size, at + text.size()), ' ');
  std::memcpy(bytes.data() + at, text.data(), text.size());
  return bytes;
}

void SimUsbDrive::SetIdentifyRecord(std::vector<uint8_t> bytes) {
  std::lock_guard lock(mutex);
  record = std::move(bytes);
}

void SimUsbDrive::SetIdentifyStatus(uint8_t status) {
  std::lock_guard lock(mutex);
  identifyStatus = status;
}

void SimUsbDrive::SetFillerPolls(int polls) {
  std::lock_guard lock(mutex);
  fillerPolls = polls;
}

void SimUsbDrive::FailCall(uint8_t opcode, int nthCall) {
  std::lock_guard lock(mutex);
  failures[opcode].push_back(nthCall);
}

std::vector<ScsiCall> SimUsbDrive::Calls() const {
  std::lock_guard lock(mutex);
  return calls;
}

std::vector<ScsiCall> SimUsbDrive::CallsOf(uint8_t opcode) const {
  std::lock_guard lock(mutex);
  std::vector<ScsiCall> picked;
  for (const auto& c : calls)
    if (c.cdb[1] == opcode) picked.push_back(c);
  return picked;
}

void SimUsbDrive::ClearCalls() {
  std::lock_guard lock(mutex);
  calls.clear();
}

void SimUsbDrive::ActAsUsbStick() {
  std::lock_guard lock(mutex);
  usbStick = true;
}

bool SimUsbDrive::Execute(const uint8_t (&cdb)[6], ScsiDirection direction, uint8_t* data, uint32_t& length,
                          uint32_t timeoutSeconds) {
  std::lock_guard lock(mutex);
  ScsiCall call;
  std::copy(std::begin(cdb), std::end(cdb), call.cdb.begin());
  call.direction = direction;
  call.length = length;
  call.timeoutSeconds = timeoutSeconds;
  call.atMs = TickMs();
  // A refused block is still logged but is neither counted nor subject to scripted failures; a
  // non-zero length without a buffer is refused too.
  call.refused = !Accepts(cdb, direction, length) || (length && !data);
  calls.push_back(call);
  if (call.refused) return false;
  // Counts run per opcode over accepted blocks and include those that then fail: after
  // FailCall(0x12, 2), the second accepted reply fetch fails and the third is served.
  int n = ++callCounts[cdb[1]];
  for (int failing : failures[cdb[1]])
    if (failing == EVERY_CALL || failing == n) return false;
  return Serve(cdb[1], data, length);
}

// What the reader's firmware takes: the block's fixed bytes, its direction
// and the exact length of its data phase.
bool SimUsbDrive::Accepts(const uint8_t (&cdb)[6], ScsiDirection direction, uint32_t length) const {
  if (usbStick || cdb[0] != SCSI_VENDOR) return false;
  const bool in = direction == ScsiDirection::In;
  auto zeroFrom = [&](int first) { return std::all_of(cdb + first, std::end(cdb), [](uint8_t b) { return b == 0; }); };
  switch (cdb[1]) {
    case OP_IDENTIFY_REQUEST:
      return cdb[2] == 0x04 && zeroFrom(3) && !in && length == 0;
    case OP_IDENTIFY_STATUS:
      return zeroFrom(2) && in && length == 4;
    case OP_IDENTIFY_RECORD:
      // The host may read less than the status announced, never more.
      return zeroFrom(2) && in && length >= 1 && length <= record.size();
    case OP_COMMAND:
      return cdb[2] == 0 && cdb[3] == 0 && cdb[4] == COMMAND_PACKET_SIZE && cdb[5] == 0 && !in &&
             length == COMMAND_PACKET_SIZE;
    case OP_DATA_OUT: {
      // The announced transfer length is little-endian in cdb[4..5] and must equal the bytes
      // actually offered.
      uint32_t announced = U16At(cdb + 4);
      return cdb[2] == 0 && cdb[3] == 0 && !in && length == announced && length >= PACKET_HEADER_SIZE + 2 &&
             length <= PACKET_BUFFER_SIZE;
    }
    case OP_REPLY:
      return zeroFrom(2) && in && length == COMMAND_PACKET_SIZE;
    case OP_DATA_HEADER:
      return zeroFrom(2) && in && length == PACKET_HEADER_SIZE;
    case OP_DATA_BODY:
      // Only after a header, for exactly the rest that header announced.
      return zeroFrom(2) && in && headerGiven && dataPacket.size() >= PACKET_HEADER_SIZE &&
             length == U16At(dataPacket.data() + OFFSET_LENGTH) + 2u;
    case OP_IMAGE:
      return zeroFrom(2) && in && length == IMAGE_SIZE;
    default:
      return false;
  }
}

void SimUsbDrive::Fill(uint8_t* data, uint32_t length) { std::memset(data, SIM_SCSI_FILLER, length); }

uint32_t SimUsbDrive::Give(const std::vector<uint8_t>& from, size_t offset, uint8_t* data, uint32_t length) {
  // Copies at most length bytes from offset onward; the count becomes the transfer length, so a
  // short source gives a short read, and an offset past the end gives 0.
  size_t available = from.size() > offset ? from.size() - offset : 0;
  auto count = static_cast<uint32_t>(std::min<size_t>(available, length));
  if (count) std::memcpy(data, from.data() + offset, count);
  return count;
}

// A new answer replaces whatever the host left unfetched.
void SimUsbDrive::Take(const SimAnswer& answer) {
  reply = answer.reply;
  // An image answer fills only image and any other answer only dataPacket, so a fetch of the other
  // kind gets filler.
  dataPacket = answer.image ? std::vector<uint8_t>{} : answer.data;
  image = answer.image ? answer.data : std::vector<uint8_t>{};
  readyAtMs = TickMs() + answer.delayMs;
  replyFillerLeft = fillerPolls;
  headerFillerLeft = fillerPolls;
  headerGiven = false;
}

bool SimUsbDrive::Serve(uint8_t opcode, uint8_t* data, uint32_t& length) {
  switch (opcode) {
    case OP_IDENTIFY_REQUEST:
      return true;
    case OP_IDENTIFY_STATUS: {
      // Byte 1 is the status and bytes 2..3 the record size, little-endian, so a 32-byte record
      // reads 0x20 0x00.
      uint8_t status[4] = {0, identifyStatus, static_cast<uint8_t>(record.size()),
                           static_cast<uint8_t>(record.size() >> 8)};
      std::memcpy(data, status, 4);
      return true;
    }
    case OP_IDENTIFY_RECORD:
      length = Give(record, 0, data, length);
      return true;

    case OP_COMMAND:
      // An invalid packet is dropped silently, yet the block still succeeds and the previous
      // answer stays in place.
      if (ValidHostPacket(data, length, true)) Take(reader.OnCommandPacket(data));
      return true;
    case OP_DATA_OUT:
      if (ValidHostPacket(data, length, false)) Take(reader.OnDataPacket(data, length));
      return true;

    case OP_REPLY:
      // Filler polls count down only once a reply exists and its delay has passed: with two filler
      // polls and no delay, the first two fetches get filler and the third gets the reply.
      if (reply.empty() || TickMs() < readyAtMs || replyFillerLeft > 0) {
        if (!reply.empty() && TickMs() >= readyAtMs) --replyFillerLeft;
        Fill(data, length);
        return true;
      }
      length = Give(reply, 0, data, length);
      // The reply is handed out once; later fetches get filler.
      reply.clear();
      return true;
    case OP_DATA_HEADER:
      // The header is held back until the reply has been fetched.
      if (dataPacket.empty() || !reply.empty() || TickMs() < readyAtMs || headerFillerLeft > 0) {
        if (!dataPacket.empty() && reply.empty() && TickMs() >= readyAtMs) --headerFillerLeft;
        Fill(data, length);
        return true;
      }
      length = Give(dataPacket, 0, data, length);
      // headerGiven unlocks a body fetch, whose length Accepts ties to this header's length field
      // plus 2.
      headerGiven = true;
      return true;
    case OP_DATA_BODY:
      length = Give(dataPacket, PACKET_HEADER_SIZE, data, length);
      // Clearing the packet after the body means the same data cannot be fetched twice.
      dataPacket.clear();
      headerGiven = false;
      return true;
    case OP_IMAGE:
      if (image.empty() || !reply.empty()) {
        Fill(data, length);
        return true;
      }
      length = Give(image, 0, data, length);
      image.clear();
      return true;
    default:
      return false;
  }
}
