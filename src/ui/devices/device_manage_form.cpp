// Device Manage: the form, its check, and its mapping to a device record.
#include <algorithm>
#include <cstring>

#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "ui/devices/device_manage_dlg.h"
#include "ui/devices/device_texts.h"
#include "ui/devices/form_numbers.h"
#include "ui/storable_text.h"

namespace {

// The inclusive bounds CheckForm enforces. Every bound is at most 255, so FieldByte's cast to
// uint8_t keeps an accepted value.
constexpr uint32_t DEVICE_ID_MAX = 255;
constexpr uint32_t STANDBY_TIME_MAX = 180;
constexpr uint32_t LOCK_DELAY_MAX = 99;
constexpr uint32_t FP_TIME_OUT_MIN = 1;
constexpr uint32_t FP_TIME_OUT_MAX = 60;
constexpr int ALARM_TIME_MIN = 0;
constexpr int ALARM_TIME_MAX = 99;

// A field holding a number within min..max (after its leading digits).
bool InRange(const std::u16string& text, uint32_t min, uint32_t max) {
  uint32_t value = 0;
  // False when LeadingNumber finds no number. Otherwise the bounds are inclusive, e.g. "60" passes
  // 1..60 and "61" does not.
  return LeadingNumber(text, value) && value >= min && value <= max;
}

// The field's value after CheckForm accepted it.
uint8_t FieldByte(const std::u16string& text) {
  uint32_t value = 0;
  // The result is ignored because CheckForm already required a number in range, e.g. "180" gives
  // 180.
  LeadingNumber(text, value);
  return static_cast<uint8_t>(value);
}

// A stored code as a list selection; codes the list lacks select nothing.
int Entry(int code, size_t count) { return code >= 0 && code < static_cast<int>(count) ? code : -1; }

std::u16string AlarmTimeText() {
  std::u16string text = LoadResString(IDS_BAD_ALARM_TIME_FORMAT);
  for (int bound : {ALARM_TIME_MIN, ALARM_TIME_MAX}) {
    // Each pass replaces the first remaining %d: the first pass puts in 0 and the second puts in
    // 99. A text with a single %d shows only the minimum.
    size_t at = text.find(u"%d");
    if (at != std::u16string::npos) text.replace(at, 2, DecimalText(bound));
  }
  return text;
}

}  // namespace

bool CDeviceManageDlg::ReadForm() {
  ControlsToData();
  int value = 0;
  // On success the parsed value becomes the new alarmTime. On failure, the text is reset from the
  // last accepted value, e.g. after "abc" the previous 5 is shown again.
  if (ParseInteger(alarmTimeText, value)) {
    alarmTime = value;
    return true;
  }
  MessageBox(LoadResString(IDS_ENTER_INTEGER));
  alarmTimeText = DecimalText(alarmTime);
  DataToControls();
  return false;
}

// Checks run in a fixed order and only the first failure is reported, so the operator fixes one
// field at a time.
bool CDeviceManageDlg::CheckForm() {
  if (!ReadForm()) return false;
  // Device id 0 is refused for a register entry, so the id must be 1..255.
  if (!InRange(deviceIdText, 1, DEVICE_ID_MAX)) {
    MessageBox(LoadResString(IDS_BAD_DEVICE_ID));
  } else if (!InRange(standbyTime, 0, STANDBY_TIME_MAX)) {
    MessageBox(LoadResString(IDS_BAD_STANDBY_TIME));
  } else if (!InRange(lockDelay, 0, LOCK_DELAY_MAX)) {
    MessageBox(LoadResString(IDS_BAD_LOCK_DELAY));
  } else if (!InRange(fpTimeOut, FP_TIME_OUT_MIN, FP_TIME_OUT_MAX)) {
    MessageBox(LoadResString(IDS_BAD_FP_TIME_OUT));
  } else if (linkMode < 0) {
    MessageBox(LoadResString(IDS_SELECT_CONNECTION_MODE));
  } else if (comPort < 0) {
    MessageBox(LoadResString(IDS_SELECT_COM_PORT));
  } else if (baudRate < 0) {
    MessageBox(LoadResString(IDS_SELECT_BAUD_RATE));
  } else if (!PasswordStorable(password)) {
    MessageBox(LoadResString(IDS_PASSWORD_NOT_STORABLE));
  } else if (password.size() > DEVICE_PASSWORD_SIZE) {
    MessageBox(LoadResString(IDS_DEVICE_PASSWORD_TOO_LONG));
  } else if (password != confirmPassword) {
    MessageBox(LoadResString(IDS_PASSWORDS_DO_NOT_MATCH));
  } else if (wiegandMode < 0) {
    MessageBox(LoadResString(IDS_SELECT_WIEGAND));
  } else if (identifyMode < 0) {
    MessageBox(LoadResString(IDS_SELECT_IDENTIFY));
  } else if (alarmTime < ALARM_TIME_MIN || alarmTime > ALARM_TIME_MAX) {
    MessageBox(AlarmTimeText());
  } else if (indicator < 0) {
    MessageBox(LoadResString(IDS_SELECT_INDICATOR));
  } else {
    return true;
  }
  return false;
}

bool CDeviceManageDlg::NameFits() {
  if (!NameStorable(deviceName)) {
    MessageBox(LoadResString(IDS_NAME_NOT_STORABLE));
    return false;
  }
  // A name of RECORD_NAME_UNITS units or more is refused.
  if (deviceName.size() < RECORD_NAME_UNITS) return true;
  MessageBox(LoadResString(IDS_DEVICE_NAME_TOO_LONG));
  return false;
}

bool CDeviceManageDlg::NewBaudRateChosen() {
  // Without it the record would get no baud code and could never be connected.
  if (newBaudRate >= 0) return true;
  MessageBox(LoadResString(IDS_SELECT_BAUD_RATE));
  return false;
}

bool CDeviceManageDlg::FormToRecord(DeviceRecord& target) const {
  // The remaining fields are written even when the name does not fit, and the name result is
  // returned at the end.
  bool nameFits = SetNameField(target.name, deviceName);
  target.linkMode = static_cast<uint8_t>(linkMode);
  // List index to stored code: index 0 becomes port code 1. ShowRecord subtracts 1 again. The same
  // mapping applies to the baud code below.
  target.comPort = static_cast<uint8_t>(comPort + 1);
  target.detectThreshold = static_cast<uint8_t>(securityLevel);
  std::string ansi = ToAnsi(password);
  // Clearing first leaves no bytes of an earlier password. A password that fills the field has no
  // terminator, which ShowRecord handles with strnlen.
  std::memset(target.password, 0, sizeof target.password);
  std::memcpy(target.password, ansi.data(), std::min(ansi.size(), sizeof target.password));
  target.deviceInfo.wiegandMode = static_cast<uint8_t>(wiegandMode);
  target.deviceInfo.identifyMode = static_cast<uint8_t>(identifyMode);
  target.deviceInfo.fingerTimeout = FieldByte(fpTimeOut);
  target.deviceInfo.standbyTime = FieldByte(standbyTime);
  target.deviceInfo.lockDelay = FieldByte(lockDelay);
  target.deviceInfo.deviceId = FieldByte(deviceIdText);
  target.deviceInfo.baudCode = static_cast<uint8_t>(newBaudRate + 1);
  target.deviceInfo.alarmTime = static_cast<uint8_t>(alarmTime);
  target.deviceInfo.indicator = static_cast<uint8_t>(indicator);
  return nameFits;
}

void CDeviceManageDlg::ShowRecord(const DeviceRecord& source) {
  deviceName = std::u16string(NameFieldText(source.name));
  deviceIdText = DecimalText(source.deviceInfo.deviceId);
  standbyTime = DecimalText(source.deviceInfo.standbyTime);
  lockDelay = DecimalText(source.deviceInfo.lockDelay);
  fpTimeOut = DecimalText(source.deviceInfo.fingerTimeout);
  alarmTime = source.deviceInfo.alarmTime;
  alarmTimeText = DecimalText(source.deviceInfo.alarmTime);
  // The strnlen bound stops at the end of the field when the stored password has no terminating
  // zero.
  password = FromAnsi(std::string_view(source.password, strnlen(source.password, sizeof source.password)));
  confirmPassword = password;
  indicator = Entry(source.deviceInfo.indicator, indicators.size());
  userCount = DecimalText(source.userCount);
  fpCount = DecimalText(source.fingerprintCount);
  cardCount = DecimalText(source.cardCount);
  const uint32_t version = source.firmwareVersion;
  firmware = DecimalText(version >> 24) + u"." + DecimalText((version >> 16) & 0xFF) + u"." +
             DecimalText((version >> 8) & 0xFF) + u"." + DecimalText(version & 0xFF);
  linkMode = Entry(source.linkMode, linkModes.size());
  // Codes outside a list select nothing, e.g. a stored comPort of 0 gives -1.
  comPort = Entry(source.comPort - 1, comPorts.size());
  // The current and the new baud selections both start from the stored code.
  baudRate = newBaudRate = Entry(source.deviceInfo.baudCode - 1, baudRates.size());
  wiegandMode = Entry(source.deviceInfo.wiegandMode, wiegandModes.size());
  identifyMode = Entry(source.deviceInfo.identifyMode, identifyModes.size());
  // Out-of-range thresholds are brought into 1..5, e.g. 0 shows as 1 and 9 shows as 5.
  securityLevel = std::clamp<int>(source.detectThreshold, SECURITY_LEVEL_MIN, SECURITY_LEVEL_MAX);
}

void CDeviceManageDlg::RecordToForm(const DeviceRecord& source) {
  ShowRecord(source);
  DataToControls();
}

void CDeviceManageDlg::ReadBackToForm(const DeviceRecord& source) {
  // The link mode and port chosen on the form survive. Every other field comes from the record
  // read back.
  const int chosenMode = linkMode, chosenPort = comPort;
  ShowRecord(source);
  linkMode = chosenMode;
  comPort = chosenPort;
  DeviceRecord registered;
  // The name is taken only from a register entry with the read device id. Otherwise it stays
  // empty, and Add then asks for one.
  deviceName.clear();
  if (store.GetDevice(source.deviceInfo.deviceId, &registered) == STORE_OK)
    deviceName = std::u16string(NameFieldText(registered.name));
  DataToControls();
}
