/*
 * Carries the reader's packets over its vendor SCSI blocks. A command or data packet is written
 * out, and then the answer is read repeatedly while the reader keeps returning filler. All
 * transfers go through ScsiDataIn or ScsiDataOut, and both reject a null handle. The packet
 * functions work in place on the caller's PacketBuffer, so the reply overwrites the request.
 * OpenUsbReader runs each candidate drive through the three identify blocks and keeps the first
 * drive whose record names a reader.
 */
#include "link/usb_exchange.h"

#include <errno.h>

#include <algorithm>
#include <cstring>

#include "platform/debug_output.h"
#include "platform/ticks.h"
#include "protocol/reader_types.h"

namespace {
constexpr uint8_t CDB_IDENTIFY_REQUEST[6] = {0xEF, 0x01, 0x04, 0x00, 0x00, 0x00};
constexpr uint8_t CDB_IDENTIFY_STATUS[6] = {0xEF, 0x02, 0x00, 0x00, 0x00, 0x00};
constexpr uint8_t CDB_IDENTIFY_RECORD[6] = {0xEF, 0x03, 0x00, 0x00, 0x00, 0x00};
// The packet-out block is the only fixed block that carries a length: the command packet size, in
// its fifth byte.
constexpr uint8_t CDB_COMMAND_PACKET[6] = {0xEF, 0x11, 0x00, 0x00, COMMAND_PACKET_SIZE, 0x00};
constexpr uint8_t CDB_COMMAND_REPLY[6] = {0xEF, 0x12, 0x00, 0x00, 0x00, 0x00};
constexpr uint8_t CDB_DATA_BODY[6] = {0xEF, 0x14, 0x00, 0x00, 0x00, 0x00};
constexpr uint8_t CDB_DATA_HEADER[6] = {0xEF, 0x15, 0x00, 0x00, 0x00, 0x00};
constexpr uint8_t CDB_IMAGE[6] = {0xEF, 0x16, 0x00, 0x00, 0x00, 0x00};

// An empty range also counts as all filler.
bool AllFiller(const uint8_t* bytes, size_t length) {
  return std::all_of(bytes, bytes + length, [](uint8_t b) { return b == USB_FILLER; });
}

// Reads a fixed-size block into `destination` after clearing it, so a short
// transfer cannot leave filler (or stale bytes) behind.
bool ReadBlock(IScsiTransport* handle, const uint8_t (&cdb)[6], uint8_t* destination, uint32_t size,
               uint32_t timeout) {
  std::memset(destination, 0, size);
  uint32_t length = size;
  return ScsiDataIn(handle, cdb, destination, length, timeout);
}
}  // namespace

bool ScsiDataIn(IScsiTransport* handle, const uint8_t (&cdb)[6], uint8_t* buffer, uint32_t& length,
                uint32_t timeout) {
  if (handle == nullptr) return false;
  return handle->Execute(cdb, ScsiDirection::In, buffer, length, timeout);
}

bool ScsiDataOut(IScsiTransport* handle, const uint8_t (&cdb)[6], const uint8_t* buffer, uint32_t length,
                 uint32_t timeout) {
  if (handle == nullptr) return false;
  // The transport only reads an outgoing buffer.
  return handle->Execute(cdb, ScsiDirection::Out, const_cast<uint8_t*>(buffer), length, timeout);
}

bool UsbSendCommand(IScsiTransport* handle, PacketBuffer& buffer, uint16_t code, const UsbPolling& polling) {
  if (!ScsiDataOut(handle, CDB_COMMAND_PACKET, buffer.bytes, COMMAND_PACKET_SIZE, SCSI_TIMEOUT_DEFAULT)) return false;
  uint32_t timeout = code == CMD_TEST_CONNECTION ? SCSI_TIMEOUT_TEST_CONNECTION : SCSI_TIMEOUT_DEFAULT;
  // Each read clears the buffer first, so a short reply leaves zeros behind, not the packet that
  // was sent. The sleep follows every read, including the one that brings the reply.
  for (int read = 0; read < polling.maxReads; ++read) {
    std::memset(buffer.bytes, 0, sizeof buffer.bytes);
    uint32_t length = COMMAND_PACKET_SIZE;
    if (!ScsiDataIn(handle, CDB_COMMAND_REPLY, buffer.bytes, length, timeout)) return false;
    SleepMs(polling.intervalMs);
    // The first block that is not all filler is checked as the reply. If every one of maxReads
    // reads is filler (300 reads by default, about 30 s of sleeps), the call fails.
    if (!AllFiller(buffer.bytes, COMMAND_PACKET_SIZE)) return CheckReply(buffer, MAGIC_REPLY, code);
  }
  return false;
}

bool UsbSendDataPacket(IScsiTransport* handle, PacketBuffer& buffer, uint16_t code, const UsbPolling& polling) {
  size_t total = PacketLength(buffer, false);
  if (total == 0) return false;
  // The length goes in low byte first: 300 bytes give 0x2C and then 0x01. Bits above 16 are
  // dropped.
  uint8_t cdb[6] = {0xEF, 0x13, 0x00, 0x00, static_cast<uint8_t>(total), static_cast<uint8_t>(total >> 8)};
  if (!ScsiDataOut(handle, cdb, buffer.bytes, static_cast<uint32_t>(total), SCSI_TIMEOUT_DEFAULT)) return false;
  return UsbReceiveDataPacket(handle, buffer, code, polling);
}

bool UsbReceiveDataPacket(IScsiTransport* handle, PacketBuffer& buffer, uint16_t code, const UsbPolling& polling) {
  // The reader may keep answering filler; like the reply poll, give up after
  // a bounded number of reads.
  bool ready = false;
  for (int read = 0; read < polling.maxReads && !ready; ++read) {
    if (!ReadBlock(handle, CDB_DATA_HEADER, buffer.bytes, PACKET_HEADER_SIZE, SCSI_TIMEOUT_DATA_HEADER)) return false;
    SleepMs(polling.intervalMs);
    ready = !AllFiller(buffer.bytes, PACKET_HEADER_SIZE);
  }
  if (!ready) return false;

  // The body read is the announced length plus two bytes. For example, 10 announced asks for 12
  // bytes, placed right after the header.
  size_t n = buffer.U16(OFFSET_LENGTH);
  if (n > MAX_DATA_LENGTH) return false;  // would not fit the buffer
  uint32_t rest = static_cast<uint32_t>(n + 2);
  uint32_t length = rest;
  // Behind a body cut short the buffer still holds older bytes, which must
  // not complete the packet.
  if (!ScsiDataIn(handle, CDB_DATA_BODY, buffer.bytes + PACKET_HEADER_SIZE, length, SCSI_TIMEOUT_DEFAULT) ||
      length != rest) {
    return false;
  }
  SleepMs(polling.intervalMs);
  return CheckReply(buffer, MAGIC_DATA_IN, code);
}

bool UsbReceiveImage(IScsiTransport* handle, uint8_t* destination) {
  // The image has no frame of its own: only a whole one counts.
  uint32_t length = IMAGE_SIZE;
  return ScsiDataIn(handle, CDB_IMAGE, destination, length, SCSI_TIMEOUT_DEFAULT) && length == IMAGE_SIZE;
}

int UsbIdentify(IScsiTransport* handle, uint8_t (&record)[USB_IDENTIFY_RECORD_SIZE]) {
  if (handle == nullptr) return USB_IDENTIFY_NO_HANDLE;
  if (!ScsiDataOut(handle, CDB_IDENTIFY_REQUEST, nullptr, 0, SCSI_TIMEOUT_DEFAULT)) return USB_IDENTIFY_TRANSFER_FAILED;
  uint8_t status[4];
  if (!ReadBlock(handle, CDB_IDENTIFY_STATUS, status, sizeof status, SCSI_TIMEOUT_DEFAULT)) {
    return USB_IDENTIFY_TRANSFER_FAILED;
  }
  if (status[1] != 0) return status[1];
  uint32_t announced = static_cast<uint32_t>(status[2] | (status[3] << 8));
  // A zero length skips the record read and still returns 0, leaving the record as the caller
  // filled it.
  if (announced != 0) {
    // A longer record is cut to what the buffer holds.
    uint32_t length = std::min<uint32_t>(announced, USB_IDENTIFY_RECORD_SIZE);
    // A transfer shorter than asked is accepted. Because OpenUsbReader zeroes its record first,
    // the unread tail stays zero there.
    if (!ScsiDataIn(handle, CDB_IDENTIFY_RECORD, record, length, SCSI_TIMEOUT_DEFAULT)) {
      return USB_IDENTIFY_TRANSFER_FAILED;
    }
  }
  return 0;
}

bool IsReaderRecord(const uint8_t (&record)[USB_IDENTIFY_RECORD_SIZE]) {
  // A record matches on a three-byte marker at offset 16 or at offset 0, or on an eight-byte
  // marker at offset 16.
  return std::memcmp(record + 16, "Q27", 3) == 0 || std::memcmp(record, "Q27", 3) == 0 ||
         std::memcmp(record + 16, "VELMORAX", 8) == 0;
}

bool OpenUsbReader(IReaderDiscovery& discovery, std::unique_ptr<IScsiTransport>& handle, uint8_t /*deviceId*/,
                   UsbReaderSearch* search) {
  for (const std::string& drive : discovery.CandidateDrives()) {
    DriveOpenFailure failure;
    std::unique_ptr<IScsiTransport> candidate = discovery.OpenDrive(drive, failure);
    if (!candidate) {
      // An empty node means the drive had no sg entry. Otherwise the node exists but open failed
      // with the recorded errno.
      if (failure.node.empty()) {
        DebugOutputF("USB reader search: %s passed over: no SCSI generic node", drive.c_str());
        continue;
      }
      DebugOutputF("USB reader search: %s passed over: %s cannot be opened: %s", drive.c_str(), failure.node.c_str(),
                   std::strerror(failure.error));
      // Only permission errors are kept for the operator; every other open failure is only logged.
      if (search && (failure.error == EACCES || failure.error == EPERM)) search->deniedNodes.push_back(failure.node);
      continue;
    }
    uint8_t record[USB_IDENTIFY_RECORD_SIZE] = {};
    int identified = UsbIdentify(candidate.get(), record);
    if (identified == 0 && IsReaderRecord(record)) {
      // A rejected candidate is destroyed at the end of its iteration, which closes its node
      // before the next drive is tried.
      handle = std::move(candidate);
      return true;
    }
    if (identified == USB_IDENTIFY_TRANSFER_FAILED) {
      DebugOutputF("USB reader search: %s passed over: it does not answer the identify blocks", drive.c_str());
    } else if (identified != 0) {
      DebugOutputF("USB reader search: %s passed over: identify status %d", drive.c_str(), identified);
    } else {
      DebugOutputF("USB reader search: %s passed over: its record names no reader", drive.c_str());
    }
  }
  return false;
}

void CloseDeviceHandle(std::unique_ptr<IScsiTransport>& handle) { handle.reset(); }
