#pragma once
// The reader's command set. Each operation builds its packet in the shared
// buffer, runs it over the exchange of the current link mode and turns the
// reply into a result: 0 done, 3 link failure, else the reader's error code.
// Outputs are written only when the result is 0. The last reply stays in the
// buffer until the next command.
#include <cstdint>

#include "protocol/exchange.h"
#include "protocol/packet_frame.h"
#include "protocol/reader_types.h"

class CReaderCommands {
 public:
  explicit CReaderCommands(PacketBuffer& buffer) : packet(buffer) {}
  virtual ~CReaderCommands() = default;
  CReaderCommands(const CReaderCommands&) = delete;
  CReaderCommands& operator=(const CReaderCommands&) = delete;

  int LinkMode() const { return linkMode; }
  uint8_t DeviceId() const { return deviceId; }

  // Returns the reply's result word itself (0 = the reader answers).
  int TestConnection();
  int EnrollFinger(uint32_t userId, uint8_t finger, uint8_t updateFlag, uint8_t step);
  int EnrollCard(uint32_t userId, uint8_t updateFlag, uint8_t step);
  int WriteTemplate(uint32_t userId, uint8_t finger, uint8_t levelByte, const FingerTemplate& fingerTemplate);
  int ReadTemplate(uint32_t userId, uint8_t finger, FingerTemplate* fingerTemplate);
  int WriteCard(uint32_t userId, uint32_t cardId, uint8_t levelByte);
  int SetDeviceInfo(const DeviceInfoBlock& block);
  int GetDeviceInfo(DeviceInfoBlock* block);
  // `password`: DEVICE_PASSWORD_SIZE bytes, ANSI text, zero-padded.
  int SetDevicePassword(const uint8_t* password);
  int VerifyDevicePassword(const uint8_t* password);
  // `image`: IMAGE_SIZE bytes.
  int ReadImage(uint8_t* image);
  int DetectFinger();
  int DeleteUser(uint32_t userId);
  int DeleteAllUsers();
  int GetFirmwareVersion(uint32_t* version);
  // The reply's u16 at offset 10 whatever the result word; 3 on link failure.
  int DetectFingerRelease();
  int DetectCard();
  int EnterIspMode();
  int InitDevice();
  int GetEnrollCounts(EnrollCounts* counts);
  int GetUserInfo(uint16_t index, DeviceUserInfo* info);
  int SetDetectThreshold(uint8_t value);
  // Every reader error reads as 1.
  int GetDetectThreshold(uint8_t* value);
  int AdjustBrightness(uint8_t* value);

  // Generic exchanges: true when the exchange succeeded; the reply stays in
  // the buffer.
  bool SendCommand(uint16_t code);
  bool SendCommandParam(uint16_t code, uint32_t value);

  // Fields of the last reply that the enrolment reads.
  uint32_t DuplicateUserId() const { return packet.U32(12); }  // error 25 of EnrollFinger / EnrollCard
  uint32_t DuplicateFinger() const { return packet.U32(16); }  // error 25 of EnrollFinger
  uint32_t EnrolledCardId() const { return packet.U32(16); }   // EnrollCard step 1

 protected:
  // The exchange of the current link mode; nullptr when the mode selects no
  // link, so no port is touched.
  virtual IExchange* ExchangeForLinkMode() = 0;

  PacketBuffer& packet;
  int linkMode = 0;
  uint8_t deviceId = 0;

 private:
  void BeginCommand(uint16_t code, uint16_t paramLength);
  bool RunCommand(uint16_t code);
  int ReplyResult() const;
  int RunAndJudge(uint16_t code);
  int WriteData(uint16_t code, uint16_t announced, const uint8_t* data, uint16_t length);
  int ReadData(uint16_t code, uint8_t* destination, size_t length);
  int CollapsedByte(uint16_t code, uint8_t* value);
};
