#pragma once
// One COM port with blocking reads and writes bounded by a total time-out.
// Results are the platform's error numbers (errno on Linux) plus the few
// fixed codes below; every operation also leaves its result in LastError().
#include <cstdint>
#include <string>

constexpr uint32_t SERIAL_OK = 0;
constexpr uint32_t SERIAL_INVALID_FUNCTION = 1;     // time-out or own record on a port without events
constexpr uint32_t SERIAL_NOT_OPEN = 6;
constexpr uint32_t SERIAL_ALREADY_OPEN = 1247;
constexpr uint32_t SERIAL_TIMEOUT = 1460;
constexpr uint32_t SERIAL_BAD_MODE = 0x80070057;

constexpr uint32_t SERIAL_INFINITE = 0xFFFFFFFF;  // time-out that never expires

// Event bits for SetEventMask / WaitForEvent.
constexpr uint32_t SERIAL_EV_RXCHAR = 0x01;
constexpr uint32_t SERIAL_EV_BREAK = 0x40;
constexpr uint32_t SERIAL_EV_ERR = 0x80;

constexpr uint32_t SERIAL_INTER_BYTE_MS = 30;  // read time-out mode 0 ends a read after this gap

// A caller's own completion record. With one, a transfer moves what it can at
// once and returns success immediately: a write is pending while bytes are
// left unsent, a read while nothing was queued.
struct SerialCompletion {
  bool pending = false;
  uint32_t transferred = 0;
};

struct termios;

// The line settings of Configure written into `settings` (speed, character
// size, parity, stop bits): 0, or EINVAL for a value this port cannot take.
uint32_t ApplyLineSettings(termios& settings, uint32_t baudRate, uint8_t dataBits, uint8_t parity,
                           uint8_t stopBits);

class CSerial {
 public:
  CSerial() = default;
  virtual ~CSerial();
  CSerial(const CSerial&) = delete;
  CSerial& operator=(const CSerial&) = delete;

  // `name` is "COMn" (resolved through the port map) or a device path. Queue
  // sizes have no Linux equivalent and are accepted as they are.
  virtual uint32_t Open(const std::string& name, uint32_t inputQueue, uint32_t outputQueue, bool events);
  virtual uint32_t Close();
  // Parity and stop bits in the platform's numbering: parity 0 none, 1 odd,
  // 2 even, 3 mark, 4 space; stop bits 0 one, 1 one and a half, 2 two.
  virtual uint32_t Configure(uint32_t baudRate, uint8_t dataBits, uint8_t parity, uint8_t stopBits);
  virtual uint32_t SetEventMask(uint32_t mask);
  virtual uint32_t WaitForEvent(SerialCompletion* record, uint32_t timeoutMs);
  // 0 none, 1 hardware, 2 software.
  virtual uint32_t SetHandshake(uint32_t mode);
  // 0 ends a read 30 ms after the last byte, 1 waits for the full length.
  virtual uint32_t SetReadTimeoutMode(uint32_t mode);
  virtual uint32_t Write(const uint8_t* data, uint32_t length, uint32_t* bytesWritten, SerialCompletion* record,
                         uint32_t timeoutMs);
  virtual uint32_t Read(uint8_t* buffer, uint32_t length, uint32_t* bytesRead, SerialCompletion* record,
                        uint32_t timeoutMs);

  // Drops everything waiting in the receive and transmit queues.
  uint32_t Purge();
  uint32_t LastError() const { return lastError; }

  bool IsOpen() const { return fd >= 0; }
  uint32_t EventResult() const { return eventResult; }
  uint32_t EventMask() const { return eventMask; }

 private:
  uint32_t Finish(uint32_t code) {
    lastError = code;
    return code;
  }
  uint32_t CheckTransferRules(SerialCompletion* record, uint32_t timeoutMs) const;

  bool events = false;
  uint32_t lastError = 0;
  int fd = -1;
  uint32_t eventResult = 0;
  uint32_t eventMask = 0;
  uint32_t interByteMs = SERIAL_INTER_BYTE_MS;
};
