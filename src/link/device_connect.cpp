/*
 * Connects to a registered reader. ConnectDevice reads the reader's stored record and opens the
 * link with OpenLink. CheckDevice then confirms that the reader answers, accepts the stored
 * password and returns its information, and, when asked, that it reports the expected id. Each
 * failed step shows its message only when showMessages is set.
 */
#include "link/device_connect.h"

#include "platform/message_box.h"
#include "platform/resource_strings.h"
#include "protocol/result_text.h"

namespace {
constexpr uint32_t STRING_CHECK_CONNECTION = 273;
constexpr uint32_t STRING_NOT_AUTHORIZED = 199;
constexpr uint32_t STRING_ID_MISMATCH = 200;

bool Fail(bool showMessages, const std::u16string& text) {
  if (showMessages) AppMessageBox(text);
  return false;
}
}  // namespace

bool CCommunication::CheckDevice(uint8_t id, const uint8_t* password, bool showMessages, bool checkId) {
  if (TestConnection() != RESULT_OK) return Fail(showMessages, LoadResString(STRING_CHECK_CONNECTION));
  if (VerifyDevicePassword(password) != RESULT_OK) return Fail(showMessages, LoadResString(STRING_NOT_AUTHORIZED));
  DeviceInfoBlock block{};
  int result = GetDeviceInfo(&block);
  if (result != RESULT_OK) {
    return Fail(showMessages, u"Error Getting Module Information\r\n Err : " + GetResultText(result));
  }
  if (checkId && block.deviceId != id) return Fail(showMessages, LoadResString(STRING_ID_MISMATCH));
  return true;
}

int ConnectDevice(CCommunication& connection, CRecordStore& store, uint8_t devId, bool useStoredLinkMode,
                  bool showMessages, bool checkId) {
  DeviceRecord record{};
  if (store.GetDevice(devId, &record) != STORE_OK) return LINK_UNUSABLE;

  int mode = useStoredLinkMode ? record.linkMode : LINK_SERIAL;
  int port = 0;
  int baudIndex = 0;
  if (mode == LINK_SERIAL) {
    // The record keeps 1-based values: comPort 1 becomes port 0 (COM1), and baudCode 5 becomes
    // index 4 (115200). A USB link leaves both at 0, and useStoredLinkMode false forces serial.
    port = record.comPort - 1;
    baudIndex = record.deviceInfo.baudCode - 1;
  }
  // Both the link and the check use the record's deviceInfo.deviceId, not devId.
  int opened = connection.OpenLink(mode, port, baudIndex, record.deviceInfo.deviceId, showMessages);
  if (opened != LINK_OPEN) return opened;

  const uint8_t* password = reinterpret_cast<const uint8_t*>(record.password);
  // A failed check returns LINK_UNUSABLE, the same code as a missing record.
  bool checked = connection.CheckDevice(record.deviceInfo.deviceId, password, showMessages, checkId);
  return checked ? LINK_OPEN : LINK_UNUSABLE;
}
