#pragma once
// The process-wide objects, declared in the order they come into being;
// they go away in the reverse order (application last). The serial port is
// declared before the connection that uses it, so the connection's
// destructor closes a port that still exists; the port is still closed
// first, the USB handle after it.
#include <string>

#include "app/veyra_control_app.h"
#include "link/communication.h"
#include "link/serial_port.h"
#include "protocol/packet_frame.h"
#include "store/record_store.h"
#include "store/settings_file.h"

class CVeyraProcess {
 public:
  CVeyraProcess();
  CVeyraProcess(const CVeyraProcess&) = delete;
  CVeyraProcess& operator=(const CVeyraProcess&) = delete;

  PacketBuffer packetBuffer{};  // zero until the first packet
  CVeyraControlApp app;
  std::string storeTraceText;
  CRecordStore store;
  CDataBase settings;
  SettingsBlock settingsBlock{};
  CSerial serial;
  CCommunication connection;
};
