#pragma once
// The reader's packets over a USB reader's vendor SCSI commands (opcode 0xEF):
// one block hands a packet over, others fetch the answer, which the host
// polls for while the reader returns 0xAF filler.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/scsi_transport.h"
#include "protocol/exchange.h"
#include "protocol/packet_frame.h"

constexpr uint32_t SCSI_TIMEOUT_DEFAULT = 300;
constexpr uint32_t SCSI_TIMEOUT_TEST_CONNECTION = 1500;
constexpr uint32_t SCSI_TIMEOUT_DATA_HEADER = 15000;

// How the host waits for an answer: at most `maxReads` fetches, `intervalMs`
// apart, while the reader returns filler.
struct UsbPolling {
  int maxReads = 300;
  uint32_t intervalMs = 100;
};
constexpr uint8_t USB_FILLER = 0xAF;
constexpr size_t USB_IDENTIFY_RECORD_SIZE = 32;

// UsbIdentify results besides 0 and the reader's own status byte.
constexpr int USB_IDENTIFY_NO_HANDLE = 3;
constexpr int USB_IDENTIFY_TRANSFER_FAILED = 8;

// One pass-through transfer. ScsiDataIn hands back the bytes transferred in
// `length`. A null handle fails.
bool ScsiDataIn(IScsiTransport* handle, const uint8_t (&cdb)[6], uint8_t* buffer, uint32_t& length,
                uint32_t timeout);
bool ScsiDataOut(IScsiTransport* handle, const uint8_t (&cdb)[6], const uint8_t* buffer, uint32_t length,
                 uint32_t timeout);

bool UsbSendCommand(IScsiTransport* handle, PacketBuffer& buffer, uint16_t code, const UsbPolling& polling = {});
bool UsbSendDataPacket(IScsiTransport* handle, PacketBuffer& buffer, uint16_t code,
                       const UsbPolling& polling = {});
// A header poll that reaches the bound, or a length field over 512, fails.
bool UsbReceiveDataPacket(IScsiTransport* handle, PacketBuffer& buffer, uint16_t code,
                          const UsbPolling& polling = {});
// `destination`: IMAGE_SIZE bytes.
bool UsbReceiveImage(IScsiTransport* handle, uint8_t* destination);

// 0 when the record was read (at most 32 bytes of it), 8 when a transfer
// failed, 3 without a handle, else the reader's nonzero status byte.
int UsbIdentify(IScsiTransport* handle, uint8_t (&record)[USB_IDENTIFY_RECORD_SIZE]);
bool IsReaderRecord(const uint8_t (&record)[USB_IDENTIFY_RECORD_SIZE]);

// What a search for the reader passed over that the operator can mend: the
// nodes the account was not allowed to open.
struct UsbReaderSearch {
  std::vector<std::string> deniedNodes;
};

// Opens the first candidate drive, in discovery order, that identifies as a
// reader. The device id is not used. Each drive passed over gets a debug line
// saying why; `search`, when given, learns the nodes that refused access.
bool OpenUsbReader(IReaderDiscovery& discovery, std::unique_ptr<IScsiTransport>& handle, uint8_t deviceId,
                   UsbReaderSearch* search = nullptr);
void CloseDeviceHandle(std::unique_ptr<IScsiTransport>& handle);

class CUsbExchange : public IExchange {
 public:
  CUsbExchange(IScsiTransport& scsi, PacketBuffer& packetBuffer, UsbPolling pollingRule = {})
      : transport(scsi), buffer(packetBuffer), polling(pollingRule) {}

  bool SendCommandPacket(uint16_t code) override { return UsbSendCommand(&transport, buffer, code, polling); }
  bool SendDataPacket(uint16_t code) override { return UsbSendDataPacket(&transport, buffer, code, polling); }
  bool ReceiveDataPacket(uint16_t code) override { return UsbReceiveDataPacket(&transport, buffer, code, polling); }
  bool ReceiveImage(uint8_t* destination) override { return UsbReceiveImage(&transport, destination); }

 private:
  IScsiTransport& transport;
  PacketBuffer& buffer;
  UsbPolling polling;
};
