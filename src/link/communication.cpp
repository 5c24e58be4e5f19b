/*
 * Owns the link to one reader and picks which exchange carries each command. OpenLink closes both
 * the serial port and any USB reader, clears the last USB search, and records the port, id and
 * mode. It then opens either a COM port or, through the discovery, a USB reader for the id.
 * ExchangeForLinkMode hands CReaderCommands the serial exchange or the USB exchange built at open,
 * according to the mode last recorded. ConnectText explains a failed open, adding the nodes the
 * USB search was denied.
 */
#include "link/communication.h"

#include <iterator>
#include <string>

#include "link/sysfs_reader_discovery.h"
#include "platform/message_box.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "protocol/result_text.h"

namespace {
constexpr uint32_t STRING_COM_PORT_FAILED = 267;
constexpr uint32_t STRING_USB_NODE_DENIED = 62400;
}  // namespace

// ownDiscovery is declared before discovery, so the sysfs search it owns already exists when the
// reference is bound to it.
CCommunication::CCommunication(CSerial& port, PacketBuffer& buffer)
    : CReaderCommands(buffer),
      serial(port),
      ownDiscovery(std::make_unique<CSysfsReaderDiscovery>()),
      discovery(*ownDiscovery),
      serialExchange(port, buffer) {}

CCommunication::CCommunication(CSerial& port, PacketBuffer& buffer, IReaderDiscovery& readers)
    : CReaderCommands(buffer), serial(port), discovery(readers), serialExchange(port, buffer) {}

CCommunication::~CCommunication() {
  CloseSerial();
  CloseUsb();
}

void CCommunication::CloseSerial() { serial.Close(); }

// The exchange is dropped before the handle it was built on is closed.
void CCommunication::CloseUsb() {
  usbExchange.reset();
  CloseDeviceHandle(usbHandle);
}

bool CCommunication::OpenComPort(int port, int baudIndex) {
  // Out-of-range indexes name no port or rate; refusing them keeps the
  // tables from being read past their ends.
  if (port < 0 || port >= COM_PORT_COUNT) return false;
  if (baudIndex < 0 || baudIndex >= static_cast<int>(std::size(BAUD_RATES))) return false;
  // Port 0 opens "COM1" and port 7 opens "COM8". The port is opened with events on, which CSerial
  // needs before it accepts timed reads and writes.
  std::string name = "COM" + std::to_string(port + 1);
  if (serial.Open(name, SERIAL_QUEUE_SIZE, SERIAL_QUEUE_SIZE, true) != SERIAL_OK) return false;
  if (serial.Configure(BAUD_RATES[baudIndex], 8, 0, 0) != SERIAL_OK) return false;
  return serial.SetEventMask(SERIAL_EV_RXCHAR) == SERIAL_OK;
}

int CCommunication::OpenLink(int mode, int port, int baudIndex, uint8_t id, bool showMessages) {
  CloseSerial();
  CloseUsb();
  lastUsbSearch = {};
  portIndex = port;
  deviceId = id;
  linkMode = mode;

  if (mode == LINK_SERIAL) {
    if (!OpenComPort(port, baudIndex)) {
      if (showMessages) {
        ShowMessageBox(LoadResString(STRING_COM_PORT_FAILED), u"Veyra Control", MB_ICON_WARNING, MB_BUTTONS_OK);
      }
      CloseSerial();
      return LINK_COM_FAILED;
    }
    return LINK_OPEN;
  }
  if (mode == LINK_USB) {
    if (!OpenUsbReader(discovery, usbHandle, id, &lastUsbSearch)) {
      if (showMessages) AppMessageBox(ConnectText(LINK_NO_USB_READER));
      CloseSerial();
      return LINK_NO_USB_READER;
    }
    lastUsbSearch = {};  // what was passed over no longer matters
    usbExchange = std::make_unique<CUsbExchange>(*usbHandle, packet);
    return LINK_OPEN;
  }
  return LINK_UNUSABLE;
}

// The denied nodes are joined with ", " into the first "%s" of the hint, so two nodes a and b give
// "a, b". A hint without "%s" is appended unchanged.
std::u16string CCommunication::ConnectText(int result) const {
  std::u16string text = GetConnectText(result);
  if (result != LINK_NO_USB_READER || lastUsbSearch.deniedNodes.empty()) return text;
  std::u16string nodes;
  for (const std::string& node : lastUsbSearch.deniedNodes) nodes += (nodes.empty() ? u"" : u", ") + FromUtf8(node);
  std::u16string hint = LoadResString(STRING_USB_NODE_DENIED);
  if (size_t at = hint.find(u"%s"); at != std::u16string::npos) hint.replace(at, 2, nodes);
  return text + u"\r\n" + hint;
}

// Returns null for any other mode, and also for USB when no exchange was built.
IExchange* CCommunication::ExchangeForLinkMode() {
  if (linkMode == LINK_SERIAL) return &serialExchange;
  if (linkMode == LINK_USB) return usbExchange.get();
  return nullptr;
}
