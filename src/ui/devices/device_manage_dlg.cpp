// Device Manage: opening, the device list, Add, Delete and closing.
#include "ui/devices/device_manage_dlg.h"

#include "platform/resource_strings.h"
#include "ui/common_texts.h"
#include "ui/devices/device_texts.h"
#include "ui/devices/form_numbers.h"
#include "ui/window_messages.h"

namespace {
// Width of the device list's only column.
constexpr int DEVICE_LIST_COLUMN_WIDTH = 116;
}  // namespace

CDeviceManageDlg::CDeviceManageDlg(CRecordStore& storeRef, CCommunication& connectionRef)
    : store(storeRef), connection(connectionRef) {
  // The mailbox is connected from construction, so worker messages are forwarded as soon as the
  // dialog exists.
  ConnectMailbox();
}

CDeviceManageDlg::~CDeviceManageDlg() {
  // Disconnecting first stops further worker messages from being posted to a window that is going
  // away. Join then waits for the worker.
  mailbox->Disconnect();
  worker.Join(true);  // the window is gone; the others keep painting meanwhile
}

void CDeviceManageDlg::ConnectMailbox() {
  // Each worker message is handed to the dialog through PostMessage, so the worker never calls
  // dialog methods directly.
  mailbox->Connect(
      [this](uint32_t message, intptr_t wParam, intptr_t lParam) { PostMessage(message, wParam, lParam); });
}

void CDeviceManageDlg::OnInitDialog() {
  // OnCancel and OnDestroy disconnect the mailbox, so a dialog shown again must reconnect it here.
  ConnectMailbox();  // again, for a dialog shown a second time
  texts.caption = LoadResString(IDS_DEVICE_MANAGE_CAPTION);
  texts.deviceListGroup = LoadResString(IDS_DEVICE_LIST_GROUP);
  texts.communicationGroup = LoadResString(IDS_COMMUNICATION_GROUP);
  texts.operationGroup = LoadResString(IDS_OPERATION_GROUP);
  texts.informationGroup = LoadResString(IDS_INFORMATION_GROUP);
  texts.deviceName = LoadResString(IDS_DEVICE_NAME_LABEL);
  texts.deviceId = LoadResString(IDS_DEVICE_ID_LABEL);
  texts.communicationMode = LoadResString(IDS_COMMUNICATION_MODE);
  texts.comPort = LoadResString(IDS_COM_PORT);
  texts.baudRate = LoadResString(IDS_BAUD_RATE);
  texts.newBaudRate = LoadResString(IDS_NEW_BAUD_RATE);
  texts.password = LoadResString(IDS_PASSWORD_LABEL_TEXT);
  texts.confirmPassword = LoadResString(IDS_CONFIRM_PASSWORD_LABEL);
  texts.wiegandMode = LoadResString(IDS_WIEGAND_MODE);
  texts.identifyMode = LoadResString(IDS_IDENTIFY_MODE);
  texts.fpTimeOut = LoadResString(IDS_FP_TIME_OUT);
  texts.standbyTime = LoadResString(IDS_STANDBY_TIME);
  texts.lockDelay = LoadResString(IDS_LOCK_DELAY);
  texts.alarmTime = LoadResString(IDS_ALARM_TIME);
  texts.indicator = LoadResString(IDS_INDICATOR);
  texts.securityLevel = LoadResString(IDS_SECURITY_LEVEL);
  texts.second = LoadResString(IDS_SECOND);
  texts.userCount = LoadResString(IDS_USER_COUNT);
  texts.fpCount = LoadResString(IDS_FP_COUNT);
  texts.cardCount = LoadResString(IDS_CARD_COUNT);
  texts.firmware = LoadResString(IDS_FIRMWARE);
  texts.add = LoadResString(IDS_ADD);
  texts.remove = LoadResString(IDS_DELETE_BUTTON);
  texts.setInformation = LoadResString(IDS_SET_INFORMATION);
  texts.getInformation = LoadResString(IDS_GET_INFORMATION);
  texts.deviceInit = LoadResString(IDS_DEVICE_INIT);
  texts.close = LoadResString(IDS_CLOSE_BUTTON);
  texts.autoBrightness = LoadResString(IDS_AUTO_BRIGHTNESS);
  texts.enterIsp = LoadResString(IDS_ENTER_ISP);

  // An entry's index is its code, so the lists keep this order.
  linkModes = {u"RS232/RS485", u"USB"};
  // OnInitDialog runs on every showing. Without clearing, the entries would be appended twice and
  // an index would no longer equal its code.
  comPorts.clear();
  // Index 0 is COM1, which is why FormToRecord stores comPort + 1.
  for (int port = 1; port <= COM_PORT_COUNT; ++port) comPorts.push_back(u"COM" + DecimalText(port));
  baudRates.clear();
  for (uint32_t rate : BAUD_RATES) baudRates.push_back(DecimalText(rate));
  wiegandModes = {LoadResString(IDS_WIEGAND26), LoadResString(IDS_WIEGAND34)};
  identifyModes = {LoadResString(IDS_CARD_OR_FP), LoadResString(IDS_CARD_AND_FP)};
  indicators = {LoadResString(IDS_OFF), LoadResString(IDS_ON)};
  securityLevel = SECURITY_LEVEL_MIN;
  alarmTime = 0;
  alarmTimeText = u"0";

  while (deviceList.GetColumnCount() > 0) deviceList.DeleteColumn(0);
  deviceList.InsertColumn(0, texts.deviceName, REPORT_ALIGN_CENTER, DEVICE_LIST_COLUMN_WIDTH);
  deviceList.SetExtendedStyle({.gridLines = true, .checkBoxes = false});
  deviceList.SetSingleSelection(true);
  FillDeviceList();
}

void CDeviceManageDlg::OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
  // All messages, including the forwarded worker messages, go to the shared worker-message
  // handler.
  HandleWorkerMessage(*this, message, wParam, lParam);
}

void CDeviceManageDlg::OnCancel() {
  // A running operation's result is dropped: nobody is left to show it.
  if (workerRunning) mailbox->Disconnect();
  EndDialog(IDCANCEL_RESULT);
}

void CDeviceManageDlg::OnDestroy() { mailbox->Disconnect(); }

void CDeviceManageDlg::FillDeviceList() {
  // The list and unreadableRows are rebuilt together, so each unreadable row's text maps to
  // exactly one id.
  deviceList.DeleteAllItems();
  unreadableRows.clear();
  DeviceEntry entry;
  int row = 0;
  for (bool more = store.FirstDeviceEntry(entry); more; more = store.NextDeviceEntry(entry)) {
    if (entry.readable) {
      // A readable row shows only the name. SelectedDeviceId and OnDelete find the id again by
      // that name, so Add refuses duplicate names.
      deviceList.InsertItem(row++, std::u16string(NameFieldText(entry.record.name)));
      continue;
    }
    // The id prefix keeps the rows distinct, e.g. id 7 gives "7 " followed by the
    // unreadable-record text, which is also the key used in unreadableRows.
    std::u16string text = DecimalText(entry.id) + u" " + LoadResString(IDS_UNREADABLE_RECORD);
    unreadableRows[text] = entry.id;
    deviceList.InsertItem(row++, text);
  }
}

int CDeviceManageDlg::SelectedDeviceId() {
  std::vector<int> selected = deviceList.GetSelectedRows();
  // Returns -1 when the list is empty or nothing is selected.
  if (deviceList.GetItemCount() == 0 || selected.empty()) return -1;
  const std::u16string text = deviceList.GetItemText(selected.front(), 0);
  uint8_t id = 0;
  // A found id is 0..255 as a uint8_t, so it can never equal -1 or UNREADABLE_ROW.
  if (store.FindDeviceByName(text, id) == STORE_OK) return id;
  // A row that matches neither a registered name nor an unreadable row also gives -1.
  return unreadableRows.count(text) ? UNREADABLE_ROW : -1;
}

bool CDeviceManageDlg::RefuseUnreadable(int id) {
  // Returns false for -1 as well, so callers still handle the no-selection case themselves.
  if (id != UNREADABLE_ROW) return false;
  MessageBox(LoadResString(IDS_RECORD_UNREADABLE));
  return true;
}

void CDeviceManageDlg::OnSelectionChanged() {
  int id = SelectedDeviceId();
  DeviceRecord selected;
  // Both -1 and UNREADABLE_ROW fail the id >= 0 test, so the form keeps what it showed before.
  if (id >= 0 && store.GetDevice(static_cast<uint8_t>(id), &selected) == STORE_OK) {
    // Add copies lastRead only while lastReadValid is set. Clearing it here keeps values read from
    // one reader from being stored with another reader's register record.
    lastReadValid = false;  // the form shows the register now
    RecordToForm(selected);
  }
}

void CDeviceManageDlg::EnableControls(bool enable) {
  controlsEnabled = enable;
  DataToControls();
}

void CDeviceManageDlg::OnAdd() {
  // Parses the form before any check. A non-integer alarm time stops Add here, after its own
  // message.
  if (!ReadForm()) return;
  // Unreadable rows count too, so 255 rows of any kind block Add.
  if (deviceList.GetItemCount() >= MAX_DEVICES) {
    MessageBox(LoadResString(IDS_DEVICES_FULL));
    return;
  }
  // CheckForm and NewBaudRateChosen each show their own message before returning false.
  if (!CheckForm() || !NewBaudRateChosen()) return;
  if (deviceName.empty()) {
    MessageBox(LoadResString(IDS_INPUT_DEVICE_NAME));
    return;
  }
  if (!NameFits()) return;
  DeviceRecord added{};
  // NameFits has already accepted the name, so FormToRecord's result is not needed.
  FormToRecord(added);
  // A form filled by Get Information from this very reader also stores what
  // was read and the form does not carry (firmware, counters, reader block).
  if (lastReadValid && lastRead.deviceInfo.deviceId == added.deviceInfo.deviceId) {
    // Starting from lastRead and then applying the form again means the form wins for the fields
    // it carries. The read values stay for every other field.
    added = lastRead;
    FormToRecord(added);
  }
  // The id must be unique because records are stored by it. The name must be unique because rows
  // are matched back to ids by name.
  if (store.DeviceExists(added.deviceInfo.deviceId)) {
    MessageBox(LoadResString(IDS_DEVICE_ID_EXISTS));
    return;
  }
  if (store.DeviceNameExists(NameFieldText(added.name))) {
    MessageBox(LoadResString(IDS_DEVICE_NAME_EXISTS));
    return;
  }
  // A nonzero PutDevice result is a failure. The list is then left as it was.
  if (store.PutDevice(added.deviceInfo.deviceId, added)) {
    MessageBox(LoadResString(IDS_REGISTERING_FAILED));
    return;
  }
  // Once lastRead is stored, it must not be copied into a later Add.
  lastReadValid = false;
  FillDeviceList();
}

void CDeviceManageDlg::OnDelete() {
  std::vector<int> selected = deviceList.GetSelectedRows();
  if (selected.empty()) {
    MessageBox(LoadResString(IDS_SELECT_DEVICE_TO_DELETE));
    return;
  }
  if (!AskYesNo(LoadResString(IDS_REALLY_DELETE))) return;
  // A record that cannot be read can still go: it is found by its key.
  const std::u16string text = deviceList.GetItemText(selected.front(), 0);
  uint8_t id = 0;
  // A readable row is resolved by name and an unreadable row through unreadableRows. A row found
  // in neither ends silently after the confirmation.
  if (store.FindDeviceByName(text, id) != STORE_OK) {
    auto unreadable = unreadableRows.find(text);
    if (unreadable == unreadableRows.end()) return;
    id = unreadable->second;
  }
  // Both deletions are by id and their results are not checked. The list is refilled afterwards,
  // so it shows what the store now holds.
  store.DeleteDevice(id);
  store.DeleteDeviceEnrolls(id);
  FillDeviceList();
}
