/*
 * Builds each reader command in the shared packet buffer and runs it over whichever exchange
 * ExchangeForLinkMode returns. Every command follows the same order: BeginCommand zeroes the
 * buffer and sets code and parameter length, the caller fills parameters, and RunCommand adds the
 * checksum and sends. The reply lands in the same buffer, where ReplyResult or a direct field read
 * takes the answer. WriteData and ReadData add a data packet after the announcing command, and
 * ReadImage adds a raw image transfer. A null exchange or a failed exchange becomes
 * RESULT_LINK_FAILURE.
 */
#include "protocol/reader_commands.h"

#include <cstring>
#include <vector>

#include "platform/ticks.h"

namespace {
// The reader needs this pause between the announcing command and its data.
constexpr uint32_t DATA_PHASE_DELAY_MS = 10;
// Laid out as WriteTemplate fills it: user id in bytes 0 to 3, finger in 4, level byte in 5,
// template from 6.
constexpr uint16_t TEMPLATE_DATA_LENGTH = 4 + 1 + 1 + TEMPLATE_SIZE;  // 504

// Codes listed here get a 4-byte parameter with length 4; every other code has its value cut to 16
// bits with length 2.
bool TakesLongParam(uint16_t code) {
  return code == 0x202 || code == CMD_DELETE_USER || code == CMD_READ_TEMPLATE || code == CMD_WRITE_TEMPLATE ||
         code == 0x20A;
}

// Yields 0 or 1, for example Bit(5, 2) is 1 and Bit(5, 1) is 0.
uint8_t Bit(uint32_t value, int bit) { return static_cast<uint8_t>((value >> bit) & 1); }
}  // namespace

// The length field holds the parameter count, though a command packet is always sent as 26 bytes.
void CReaderCommands::BeginCommand(uint16_t code, uint16_t paramLength) {
  InitPacket(packet, code, deviceId, true);
  packet.SetU16(OFFSET_LENGTH, paramLength);
}

// The checksum is set here, after the caller has written every parameter. The exchange is looked
// up on each run, so a change of link between commands is followed.
bool CReaderCommands::RunCommand(uint16_t code) {
  SetChecksum(packet, true);
  IExchange* exchange = ExchangeForLinkMode();
  return exchange != nullptr && exchange->SendCommandPacket(code);
}

// A zero result word is success whatever the error word holds; any other result word returns the
// error word itself, e.g. result 1 with error 0x1005 gives 0x1005.
int CReaderCommands::ReplyResult() const {
  return packet.U16(OFFSET_RESULT) == 0 ? RESULT_OK : packet.U16(OFFSET_ERROR);
}

// Link failure and reader errors share one int, so callers compare against RESULT_OK and
// RESULT_LINK_FAILURE.
int CReaderCommands::RunAndJudge(uint16_t code) {
  if (!RunCommand(code)) return RESULT_LINK_FAILURE;
  return ReplyResult();
}

bool CReaderCommands::SendCommand(uint16_t code) {
  BeginCommand(code, 0);
  return RunCommand(code);
}

bool CReaderCommands::SendCommandParam(uint16_t code, uint32_t value) {
  if (TakesLongParam(code)) {
    BeginCommand(code, 4);
    packet.SetU32(OFFSET_PARAMS, value);
  } else {
    BeginCommand(code, 2);
    packet.SetU16(OFFSET_PARAMS, static_cast<uint16_t>(value));
  }
  return RunCommand(code);
}

// Announce the size, give the reader its pause, then send the data packet;
// the reader's data packet answers.
int CReaderCommands::WriteData(uint16_t code, uint16_t announced, const uint8_t* data, uint16_t length) {
  // The announced size may differ from the bytes sent: WriteTemplate announces TEMPLATE_SIZE but
  // sends TEMPLATE_DATA_LENGTH.
  BeginCommand(code, 2);
  packet.SetU16(OFFSET_PARAMS, announced);
  int result = RunAndJudge(code);
  if (result != RESULT_OK) return result;

  SleepMs(DATA_PHASE_DELAY_MS);
  // Rebuilding as a data packet switches the magic to MAGIC_DATA_OUT and makes the checksum cover
  // 8 + length bytes.
  InitPacket(packet, code, deviceId, false);
  packet.SetU16(OFFSET_LENGTH, length);
  // length must stay within MAX_DATA_LENGTH for the data and its checksum to fit the buffer.
  std::memcpy(packet.bytes + OFFSET_PARAMS, data, length);
  SetChecksum(packet, false);
  IExchange* exchange = ExchangeForLinkMode();
  if (exchange == nullptr || !exchange->SendDataPacket(code)) return RESULT_LINK_FAILURE;
  // The reader's answering data packet now fills the buffer, and its word at offset 8 is judged
  // like a reply's result word.
  return ReplyResult();
}

// Runs the command already built, then takes `length` payload bytes from the
// reader's data packet.
int CReaderCommands::ReadData(uint16_t code, uint8_t* destination, size_t length) {
  int result = RunAndJudge(code);
  if (result != RESULT_OK) return result;
  IExchange* exchange = ExchangeForLinkMode();
  if (exchange == nullptr || !exchange->ReceiveDataPacket(code)) return RESULT_LINK_FAILURE;
  // A packet too short to carry the payload would hand out stale buffer bytes.
  if (PACKET_HEADER_SIZE + packet.U16(OFFSET_LENGTH) < OFFSET_PAYLOAD + length) return RESULT_LINK_FAILURE;
  // The payload starts after the result and error words, so a length field of 504 allows at most
  // 500 payload bytes.
  std::memcpy(destination, packet.bytes + OFFSET_PAYLOAD, length);
  return RESULT_OK;
}

// A failed reply returns 1 rather than the error word. On success the value is the low byte at
// offset 10.
int CReaderCommands::CollapsedByte(uint16_t code, uint8_t* value) {
  if (!SendCommand(code)) return RESULT_LINK_FAILURE;
  if (packet.U16(OFFSET_RESULT) != 0) return 1;
  *value = packet.bytes[OFFSET_ERROR];
  return RESULT_OK;
}

int CReaderCommands::TestConnection() {
  if (!SendCommand(CMD_TEST_CONNECTION)) return RESULT_LINK_FAILURE;
  // The raw result word is returned, so 0 means the reader answered with success and any other
  // word passes through unchanged.
  return packet.U16(OFFSET_RESULT);
}

int CReaderCommands::EnrollFinger(uint32_t userId, uint8_t finger, uint8_t updateFlag, uint8_t step) {
  BeginCommand(CMD_ENROLL_FINGER, 8);
  packet.SetU32(OFFSET_PARAMS, userId);
  // Parameter byte 5 is never set and stays zero from InitPacket.
  packet.bytes[OFFSET_PARAMS + 4] = finger;
  packet.bytes[OFFSET_PARAMS + 6] = updateFlag;
  packet.bytes[OFFSET_PARAMS + 7] = step;
  return RunAndJudge(CMD_ENROLL_FINGER);
}

int CReaderCommands::EnrollCard(uint32_t userId, uint8_t updateFlag, uint8_t step) {
  BeginCommand(CMD_ENROLL_CARD, 7);
  packet.SetU32(OFFSET_PARAMS, userId);
  // With no finger byte, byte 4 stays zero and the two flags sit at 5 and 6.
  packet.bytes[OFFSET_PARAMS + 5] = updateFlag;
  packet.bytes[OFFSET_PARAMS + 6] = step;
  return RunAndJudge(CMD_ENROLL_CARD);
}

int CReaderCommands::WriteTemplate(uint32_t userId, uint8_t finger, uint8_t levelByte,
                                   const FingerTemplate& fingerTemplate) {
  uint8_t data[TEMPLATE_DATA_LENGTH];
  // The user id is written little-endian, as SetU32 writes command parameters.
  data[0] = static_cast<uint8_t>(userId);
  data[1] = static_cast<uint8_t>(userId >> 8);
  data[2] = static_cast<uint8_t>(userId >> 16);
  data[3] = static_cast<uint8_t>(userId >> 24);
  data[4] = finger;
  data[5] = levelByte;
  std::memcpy(data + 6, fingerTemplate.bytes, TEMPLATE_SIZE);
  return WriteData(CMD_WRITE_TEMPLATE, TEMPLATE_SIZE, data, TEMPLATE_DATA_LENGTH);
}

// Five parameter bytes, user id then finger; the template arrives in the following data packet.
int CReaderCommands::ReadTemplate(uint32_t userId, uint8_t finger, FingerTemplate* fingerTemplate) {
  BeginCommand(CMD_READ_TEMPLATE, 5);
  packet.SetU32(OFFSET_PARAMS, userId);
  packet.bytes[OFFSET_PARAMS + 4] = finger;
  return ReadData(CMD_READ_TEMPLATE, fingerTemplate->bytes, TEMPLATE_SIZE);
}

// Nine parameter bytes: user id, card id, then the level byte.
int CReaderCommands::WriteCard(uint32_t userId, uint32_t cardId, uint8_t levelByte) {
  BeginCommand(CMD_WRITE_CARD, 9);
  packet.SetU32(OFFSET_PARAMS, userId);
  packet.SetU32(OFFSET_PARAMS + 4, cardId);
  packet.bytes[OFFSET_PARAMS + 8] = levelByte;
  return RunAndJudge(CMD_WRITE_CARD);
}

int CReaderCommands::SetDeviceInfo(const DeviceInfoBlock& block) {
  // The block's bytes in memory are sent as they are, so the layout of DeviceInfoBlock is the
  // layout on the wire.
  return WriteData(CMD_SET_DEVICE_INFO, DEVICE_INFO_SIZE, reinterpret_cast<const uint8_t*>(&block),
                   DEVICE_INFO_SIZE);
}

int CReaderCommands::GetDeviceInfo(DeviceInfoBlock* block) {
  BeginCommand(CMD_GET_DEVICE_INFO, 0);
  // The reply's payload is copied straight into the block, which is written only when the whole
  // payload arrived.
  return ReadData(CMD_GET_DEVICE_INFO, reinterpret_cast<uint8_t*>(block), DEVICE_INFO_SIZE);
}

int CReaderCommands::SetDevicePassword(const uint8_t* password) {
  BeginCommand(CMD_SET_DEVICE_PASSWORD, DEVICE_PASSWORD_SIZE);
  // The caller's buffer must hold DEVICE_PASSWORD_SIZE bytes.
  std::memcpy(packet.bytes + OFFSET_PARAMS, password, DEVICE_PASSWORD_SIZE);
  return RunAndJudge(CMD_SET_DEVICE_PASSWORD);
}

int CReaderCommands::VerifyDevicePassword(const uint8_t* password) {
  BeginCommand(CMD_VERIFY_DEVICE_PASSWORD, DEVICE_PASSWORD_SIZE);
  std::memcpy(packet.bytes + OFFSET_PARAMS, password, DEVICE_PASSWORD_SIZE);
  return RunAndJudge(CMD_VERIFY_DEVICE_PASSWORD);
}

// The image comes through ReceiveImage after the command's reply, and the caller's buffer must
// hold IMAGE_SIZE (64372) bytes.
int CReaderCommands::ReadImage(uint8_t* image) {
  BeginCommand(CMD_READ_IMAGE, 0);
  int result = RunAndJudge(CMD_READ_IMAGE);
  if (result != RESULT_OK) return result;
  IExchange* exchange = ExchangeForLinkMode();
  // Received aside so that a broken transfer leaves the caller's image as it was.
  std::vector<uint8_t> received(IMAGE_SIZE);
  if (exchange == nullptr || !exchange->ReceiveImage(received.data())) return RESULT_LINK_FAILURE;
  std::memcpy(image, received.data(), IMAGE_SIZE);
  return RESULT_OK;
}

int CReaderCommands::DetectFinger() {
  if (!SendCommand(CMD_DETECT_FINGER)) return RESULT_LINK_FAILURE;
  return ReplyResult();
}

int CReaderCommands::DeleteUser(uint32_t userId) {
  // CMD_DELETE_USER is a long-parameter code, so the full 32-bit user id is sent.
  if (!SendCommandParam(CMD_DELETE_USER, userId)) return RESULT_LINK_FAILURE;
  return ReplyResult();
}

int CReaderCommands::DeleteAllUsers() {
  if (!SendCommand(CMD_DELETE_ALL_USERS)) return RESULT_LINK_FAILURE;
  return ReplyResult();
}

int CReaderCommands::GetFirmwareVersion(uint32_t* version) {
  if (!SendCommand(CMD_GET_FIRMWARE_VERSION)) return RESULT_LINK_FAILURE;
  int result = ReplyResult();
  // The version spans offsets 10 to 13 and is stored only on success, so *version is untouched
  // otherwise.
  if (result == RESULT_OK) *version = packet.U32(OFFSET_ERROR);
  return result;
}

int CReaderCommands::DetectFingerRelease() {
  if (!SendCommand(CMD_DETECT_FINGER_RELEASE)) return RESULT_LINK_FAILURE;
  // This method and the two after it return the error word without looking at the result word,
  // unlike ReplyResult.
  return packet.U16(OFFSET_ERROR);
}

int CReaderCommands::DetectCard() {
  if (!SendCommand(CMD_DETECT_CARD)) return RESULT_LINK_FAILURE;
  return packet.U16(OFFSET_ERROR);
}

int CReaderCommands::EnterIspMode() {
  if (!SendCommand(CMD_ENTER_ISP_MODE)) return RESULT_LINK_FAILURE;
  return packet.U16(OFFSET_ERROR);
}

int CReaderCommands::InitDevice() {
  if (!SendCommand(CMD_INIT_DEVICE)) return RESULT_LINK_FAILURE;
  return ReplyResult();
}

int CReaderCommands::GetEnrollCounts(EnrollCounts* counts) {
  if (!SendCommand(CMD_GET_ENROLL_COUNTS)) return RESULT_LINK_FAILURE;
  int result = ReplyResult();
  if (result != RESULT_OK) return result;
  // Four words at offsets 10 to 17, all inside the 26-byte reply; counts is written only on
  // success.
  counts->userCount = packet.U16(10);
  counts->secondCount = packet.U16(12);
  counts->fingerprintCount = packet.U16(14);
  counts->cardCount = packet.U16(16);
  return RESULT_OK;
}

int CReaderCommands::GetUserInfo(uint16_t index, DeviceUserInfo* info) {
  if (!SendCommandParam(CMD_GET_USER_INFO, index)) return RESULT_LINK_FAILURE;
  int result = ReplyResult();
  if (result != RESULT_OK) return result;
  // Filled in a local first, so *info changes only when the whole reply is read.
  DeviceUserInfo filled{};
  filled.userId = packet.U32(10);
  filled.cardId = packet.U32(14);
  // Bits 0 to 2 of both words give the three fingers, e.g. templates 0x0005 marks fingers 0 and 2
  // as holding a template.
  uint16_t templates = packet.U16(18);
  uint8_t levels = packet.bytes[20];
  for (int finger = 0; finger < 3; ++finger) {
    filled.levelBytes[finger] = Bit(levels, finger);
    filled.hasTemplate[finger] = Bit(templates, finger);
  }
  // Bit 3 of the levels and bit 10 of the templates are kept apart from the per-finger flags.
  filled.levelBit3 = Bit(levels, 3);
  filled.templateBit10 = Bit(templates, 10);
  *info = filled;
  return RESULT_OK;
}

int CReaderCommands::SetDetectThreshold(uint8_t value) {
  if (!SendCommandParam(CMD_SET_DETECT_THRESHOLD, value)) return RESULT_LINK_FAILURE;
  return ReplyResult();
}

// Both read one byte from the reply and leave *value unchanged when the reader reports failure.
int CReaderCommands::GetDetectThreshold(uint8_t* value) { return CollapsedByte(CMD_GET_DETECT_THRESHOLD, value); }

int CReaderCommands::AdjustBrightness(uint8_t* value) { return CollapsedByte(CMD_ADJUST_BRIGHTNESS, value); }
