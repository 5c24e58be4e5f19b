#pragma once
// The four exchanges every reader command is built on. The serial link and
// the USB link each implement them over the shared packet buffer.
#include <cstdint>

class IExchange {
 public:
  virtual ~IExchange() = default;
  // Sends the command packet in the buffer and receives the 26-byte reply.
  virtual bool SendCommandPacket(uint16_t code) = 0;
  // Sends the data packet in the buffer, then receives the reader's data packet.
  virtual bool SendDataPacket(uint16_t code) = 0;
  // Receives the reader's data packet into the buffer.
  virtual bool ReceiveDataPacket(uint16_t code) = 0;
  // Receives the raw fingerprint image (IMAGE_SIZE bytes) into `destination`.
  virtual bool ReceiveImage(uint8_t* destination) = 0;
};
