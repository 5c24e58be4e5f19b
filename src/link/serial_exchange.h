#pragma once
// The four packet exchanges over a COM port. Only the data and image
// transfers tell the operator about a failure; the command exchange is silent
// because its caller reports.
#include <cstdint>

#include "link/serial_port.h"
#include "protocol/exchange.h"
#include "protocol/packet_frame.h"

constexpr uint32_t SERIAL_WRITE_TIMEOUT_MS = 15000;
constexpr uint32_t SERIAL_REPLY_TIMEOUT_MS = 15000;
constexpr uint32_t SERIAL_CONNECTION_TEST_TIMEOUT_MS = 2000;  // the reply to 0x251
constexpr uint32_t SERIAL_IMAGE_TIMEOUT_MS = 30000;

class CSerialExchange : public IExchange {
 public:
  CSerialExchange(CSerial& serialPort, PacketBuffer& packetBuffer) : port(serialPort), buffer(packetBuffer) {}

  bool SendCommandPacket(uint16_t code) override;
  bool SendDataPacket(uint16_t code) override;
  bool ReceiveDataPacket(uint16_t code) override;
  bool ReceiveImage(uint8_t* destination) override;

 private:
  CSerial& port;
  PacketBuffer& buffer;
};
