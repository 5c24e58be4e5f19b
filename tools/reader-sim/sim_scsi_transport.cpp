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
  if (length < PACKET_HEADER_SIZE + 2 || U16At(p) != MAGIC_DATA_OUT) return false;
  size_t n = U16At(p + OFFSET_LENGTH);
  if (n > MAX_DATA_LENGTH || n + PACKET_HEADER_SIZE + 2 != length) return false;
  return U16At(p + PACKET_HEADER_SIZE + n) == FrameChecksum(p, PACKET_HEADER_SIZE + n);
}

}  // namespace

SimUsbDrive::SimUsbDrive(const SimReaderConfig& config) : reader(config), record(Record("Q27", 16)) {}

std::vector<uint8_t> SimUsbDrive::Record(const std::string& text, size_t at, size_t size) {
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

bool SimUsbDrive::Execute(const uint8_t (&cdb)[6], ScsiDirection direction, uint8_t* data, uint32_t& length,
                          uint32_t timeoutSeconds) {
  std::lock_guard lock(mutex);
  ScsiCall call;
  std::copy(std::begin(cdb), std::end(cdb), call.cdb.begin());
  call.direction = direction;
  call.length = length;
  call.timeoutSeconds = timeoutSeconds;
  call.atMs = TickMs();
  calls.push_back(call);
  if (cdb[0] != SCSI_VENDOR) return false;
  int n = ++callCounts[cdb[1]];
  for (int failing : failures[cdb[1]])
    if (failing == EVERY_CALL || failing == n) return false;
  if (length && !data) return false;
  return Serve(cdb[1], direction, data, length);
}

void SimUsbDrive::Fill(uint8_t* data, uint32_t length) { std::memset(data, SIM_SCSI_FILLER, length); }

uint32_t SimUsbDrive::Give(const std::vector<uint8_t>& from, size_t offset, uint8_t* data, uint32_t length) {
  size_t available = from.size() > offset ? from.size() - offset : 0;
  auto count = static_cast<uint32_t>(std::min<size_t>(available, length));
  if (count) std::memcpy(data, from.data() + offset, count);
  return count;
}

// A new answer replaces whatever the host left unfetched.
void SimUsbDrive::Take(const SimAnswer& answer) {
  reply = answer.reply;
  dataPacket = answer.image ? std::vector<uint8_t>{} : answer.data;
  image = answer.image ? answer.data : std::vector<uint8_t>{};
  readyAtMs = TickMs() + answer.delayMs;
  replyFillerLeft = fillerPolls;
  headerFillerLeft = fillerPolls;
  headerGiven = false;
}

bool SimUsbDrive::Serve(uint8_t opcode, ScsiDirection direction, uint8_t* data, uint32_t& length) {
  const bool in = direction == ScsiDirection::In;
  switch (opcode) {
    case OP_IDENTIFY_REQUEST:
      return !in;
    case OP_IDENTIFY_STATUS: {
      if (!in || length < 4) return false;
      uint8_t status[4] = {0, identifyStatus, static_cast<uint8_t>(record.size()),
                           static_cast<uint8_t>(record.size() >> 8)};
      std::memcpy(data, status, 4);
      length = 4;
      return true;
    }
    case OP_IDENTIFY_RECORD:
      if (!in) return false;
      length = Give(record, 0, data, length);
      return true;

    case OP_COMMAND:
      if (in || length != COMMAND_PACKET_SIZE) return false;
      if (ValidHostPacket(data, length, true)) Take(reader.OnCommandPacket(data));
      return true;
    case OP_DATA_OUT:
      if (in) return false;
      if (ValidHostPacket(data, length, false)) Take(reader.OnDataPacket(data, length));
      return true;

    case OP_REPLY:
      if (!in) return false;
      if (reply.empty() || TickMs() < readyAtMs || replyFillerLeft > 0) {
        if (!reply.empty() && TickMs() >= readyAtMs) --replyFillerLeft;
        Fill(data, length);
        return true;
      }
      length = Give(reply, 0, data, length);
      reply.clear();
      return true;
    case OP_DATA_HEADER:
      if (!in) return false;
      if (dataPacket.empty() || !reply.empty() || TickMs() < readyAtMs || headerFillerLeft > 0) {
        if (!dataPacket.empty() && reply.empty() && TickMs() >= readyAtMs) --headerFillerLeft;
        Fill(data, length);
        return true;
      }
      length = Give(dataPacket, 0, data, std::min<uint32_t>(length, PACKET_HEADER_SIZE));
      headerGiven = true;
      return true;
    case OP_DATA_BODY:
      if (!in) return false;
      if (!headerGiven) {
        Fill(data, length);
        return true;
      }
      length = Give(dataPacket, PACKET_HEADER_SIZE, data, length);
      dataPacket.clear();
      headerGiven = false;
      return true;
    case OP_IMAGE:
      if (!in) return false;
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
