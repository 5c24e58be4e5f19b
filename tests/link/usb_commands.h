#pragma once
// The command set over a USB exchange on a given transport, for tests that
// drive the reader commands without a CCommunication.
#include "link/usb_exchange.h"
#include "protocol/reader_commands.h"

class UsbCommands : public CReaderCommands {
 public:
  UsbCommands(IScsiTransport& transport, PacketBuffer& buffer, UsbPolling polling)
      : CReaderCommands(buffer), exchange(transport, buffer, polling) {
    linkMode = 1;
    deviceId = 1;
  }

 protected:
  IExchange* ExchangeForLinkMode() override { return &exchange; }

 private:
  CUsbExchange exchange;
};
