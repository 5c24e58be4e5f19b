#pragma once
// A reader attached by USB, answering the vendor SCSI command blocks
// in-process: identify request/status/record, command packet and reply,
// data packet, data header and body, image. While an answer is not ready
// every byte it returns is 0xAF. Like the reader's firmware it checks every
// byte of a block and its direction and transfer length, and refuses a block
// that is wrong in any of them (the CHECK CONDITION a real drive returns)
// instead of serving it. Every call is recorded for the tests.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/scsi_transport.h"
#include "reader-sim/reader_model.h"

constexpr uint8_t SIM_SCSI_FILLER = 0xAF;

// One pass-through request as the drive saw it.
struct ScsiCall {
  std::array<uint8_t, 6> cdb{};
  ScsiDirection direction = ScsiDirection::In;
  uint32_t length = 0;          // bytes offered by the host
  uint32_t timeoutSeconds = 0;  // the time-out value as passed
  uint64_t atMs = 0;            // TickMs() when it arrived
  bool refused = false;         // the drive refused the block as malformed or unknown
};

class SimUsbDrive {
 public:
  explicit SimUsbDrive(const SimReaderConfig& config = {});  // a reader: "Q27" at bytes 16..18
  SimUsbDrive(const SimUsbDrive&) = delete;
  SimUsbDrive& operator=(const SimUsbDrive&) = delete;

  SimReader& Reader() { return reader; }

  // From now on the drive is an ordinary USB stick: it knows no vendor
  // block and refuses every one.
  void ActAsUsbStick();

  // Identification: the record (its size is the length the status announces)
  // and the status byte (0 = ready).
  static std::vector<uint8_t> Record(const std::string& text, size_t at, size_t size = 32);
  void SetIdentifyRecord(std::vector<uint8_t> record);
  void SetIdentifyStatus(uint8_t status);

  // Reply and data-header fetches answer filler this many times before the
  // answer (default 0: ready at the first fetch).
  void SetFillerPolls(int polls);
  // The n-th call (from 1, or EVERY_CALL) of block EF `opcode` fails.
  void FailCall(uint8_t opcode, int nthCall);

  std::vector<ScsiCall> Calls() const;
  std::vector<ScsiCall> CallsOf(uint8_t opcode) const;
  void ClearCalls();

  bool Execute(const uint8_t (&cdb)[6], ScsiDirection direction, uint8_t* data, uint32_t& length,
               uint32_t timeoutSeconds);

 private:
  bool Accepts(const uint8_t (&cdb)[6], ScsiDirection direction, uint32_t length) const;
  bool Serve(uint8_t opcode, uint8_t* data, uint32_t& length);
  void Take(const SimAnswer& answer);
  static void Fill(uint8_t* data, uint32_t length);
  static uint32_t Give(const std::vector<uint8_t>& from, size_t offset, uint8_t* data, uint32_t length);

  SimReader reader;
  mutable std::mutex mutex;
  std::vector<uint8_t> record;
  uint8_t identifyStatus = 0;
  bool usbStick = false;
  int fillerPolls = 0;
  std::map<uint8_t, std::vector<int>> failures;
  std::map<uint8_t, int> callCounts;
  std::vector<ScsiCall> calls;

  // The answer in flight.
  std::vector<uint8_t> reply;
  std::vector<uint8_t> dataPacket;
  std::vector<uint8_t> image;
  uint64_t readyAtMs = 0;
  int replyFillerLeft = 0;
  int headerFillerLeft = 0;
  bool headerGiven = false;
};

// One open handle on a simulated drive.
class SimScsiTransport : public IScsiTransport {
 public:
  explicit SimScsiTransport(std::shared_ptr<SimUsbDrive> owned) : drive(std::move(owned)) {}
  explicit SimScsiTransport(SimUsbDrive& unowned) : drive(&unowned, [](SimUsbDrive*) {}) {}
  bool Execute(const uint8_t (&cdb)[6], ScsiDirection direction, uint8_t* data, uint32_t& length,
               uint32_t timeoutSeconds) override {
    return drive->Execute(cdb, direction, data, length, timeoutSeconds);
  }

 private:
  std::shared_ptr<SimUsbDrive> drive;
};
