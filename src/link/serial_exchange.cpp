#include "link/serial_exchange.h"

#include "platform/message_box.h"
#include "platform/resource_strings.h"
#include "protocol/reader_types.h"

namespace {

constexpr uint32_t IDS_CHECK_CONNECTION = 273;     // "Please check connection with the device."
constexpr uint32_t IDS_COMMUNICATION_ERROR = 274;  // caption "Communication Error"
constexpr uint32_t IDS_SEND_FAILED = 275;          // "Fail in sending a command packet."

void WarnOperator(uint32_t textId) {
  ShowMessageBox(LoadResString(textId), LoadResString(IDS_COMMUNICATION_ERROR), MB_ICON_WARNING);
}

}  // namespace

bool CSerialExchange::SendCommandPacket(uint16_t code) {
  // Bytes left over from an earlier, abandoned answer must not pass for this reply.
  port.Purge();
  if (port.Write(buffer.bytes, COMMAND_PACKET_SIZE, nullptr, nullptr, SERIAL_WRITE_TIMEOUT_MS) != SERIAL_OK)
    return false;
  uint32_t timeout = code == CMD_TEST_CONNECTION ? SERIAL_CONNECTION_TEST_TIMEOUT_MS : SERIAL_REPLY_TIMEOUT_MS;
  uint32_t received = 0;
  if (port.Read(buffer.bytes, COMMAND_PACKET_SIZE, &received, nullptr, timeout) != SERIAL_OK) return false;
  // Behind a reply cut short the request is still in the buffer, and its
  // code and checksum would pass the checks: only a whole reply counts.
  return received == COMMAND_PACKET_SIZE && CheckReply(buffer, MAGIC_REPLY, code);
}

bool CSerialExchange::SendDataPacket(uint16_t code) {
  // A length field over 512 describes a packet the buffer cannot hold: it is
  // never sent, and counts as a failed send.
  size_t length = PacketLength(buffer, false);
  if (length == 0 ||
      port.Write(buffer.bytes, static_cast<uint32_t>(length), nullptr, nullptr, SERIAL_WRITE_TIMEOUT_MS) !=
          SERIAL_OK) {
    WarnOperator(IDS_SEND_FAILED);
    return false;
  }
  return ReceiveDataPacket(code);
}

bool CSerialExchange::ReceiveDataPacket(uint16_t code) {
  uint32_t received = 0;
  if (port.Read(buffer.bytes, PACKET_HEADER_SIZE, &received, nullptr, SERIAL_REPLY_TIMEOUT_MS) != SERIAL_OK) {
    WarnOperator(IDS_CHECK_CONNECTION);
    return false;
  }
  // As with replies, a packet cut short would be completed by whatever the
  // buffer held before (after a data send: the host's own packet).
  if (received != PACKET_HEADER_SIZE) return false;
  // Decided on the header alone, so an oversize packet is never read into the buffer.
  size_t length = PacketLength(buffer, false);
  if (length == 0) return false;
  uint32_t rest = static_cast<uint32_t>(length - PACKET_HEADER_SIZE);
  if (port.Read(buffer.bytes + PACKET_HEADER_SIZE, rest, &received, nullptr, SERIAL_REPLY_TIMEOUT_MS) != SERIAL_OK ||
      received != rest)
    return false;
  return CheckReply(buffer, MAGIC_DATA_IN, code);
}

bool CSerialExchange::ReceiveImage(uint8_t* destination) {
  // The image has no frame to check, so an image cut short by a pause on the
  // line counts as lost rather than handing back a part-filled picture.
  uint32_t received = 0;
  if (destination == nullptr ||
      port.Read(destination, IMAGE_SIZE, &received, nullptr, SERIAL_IMAGE_TIMEOUT_MS) != SERIAL_OK ||
      received != IMAGE_SIZE) {
    WarnOperator(IDS_CHECK_CONNECTION);
    return false;
  }
  return true;
}
