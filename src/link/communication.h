#pragma once
// The one connection to one reader: which link is open (serial port or USB
// reader), on which port, and the device id every packet carries. Every
// reader command is issued on this object.
#include <cstdint>
#include <memory>
#include <string>

#include "link/scsi_transport.h"
#include "link/serial_exchange.h"
#include "link/serial_port.h"
#include "link/usb_exchange.h"
#include "protocol/reader_commands.h"

constexpr int LINK_SERIAL = 0;
constexpr int LINK_USB = 1;

// OpenLink / ConnectDevice results.
constexpr int LINK_OPEN = 0;
constexpr int LINK_UNUSABLE = 1;  // unusable link mode, no record, or the check failed
constexpr int LINK_COM_FAILED = 2;
constexpr int LINK_NO_USB_READER = 3;

constexpr int COM_PORT_COUNT = 8;            // COM1 .. COM8
constexpr uint32_t BAUD_RATES[] = {9600, 19200, 38400, 57600, 115200};
constexpr uint32_t SERIAL_QUEUE_SIZE = 2048;

class CCommunication : public CReaderCommands {
 public:
  // Finds USB readers through sysfs.
  CCommunication(CSerial& serial, PacketBuffer& buffer);
  CCommunication(CSerial& serial, PacketBuffer& buffer, IReaderDiscovery& discovery);
  // Closes the serial port, then the USB reader.
  ~CCommunication() override;

  // Closes whatever link is open, then opens the requested one.
  int OpenLink(int mode, int port, int baudIndex, uint8_t id, bool showMessages);
  bool OpenComPort(int port, int baudIndex);
  void CloseSerial();

  // The reader on the open link answers, accepts `password`
  // (DEVICE_PASSWORD_SIZE bytes) and, with `checkId`, reports `id`.
  bool CheckDevice(uint8_t id, const uint8_t* password, bool showMessages, bool checkId);

  // GetConnectText for an OpenLink result; when no USB reader was found and
  // the account may not open a drive's node, also which node and where the
  // README says how to grant access.
  std::u16string ConnectText(int result) const;

  int PortIndex() const { return portIndex; }
  bool UsbOpen() const { return usbHandle != nullptr; }

 protected:
  IExchange* ExchangeForLinkMode() override;

 private:
  void CloseUsb();

  CSerial& serial;
  std::unique_ptr<IReaderDiscovery> ownDiscovery;
  IReaderDiscovery& discovery;
  int portIndex = 0;
  std::unique_ptr<IScsiTransport> usbHandle;
  UsbReaderSearch lastUsbSearch;
  CSerialExchange serialExchange;
  std::unique_ptr<CUsbExchange> usbExchange;
};
