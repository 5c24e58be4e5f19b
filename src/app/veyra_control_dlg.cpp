/*
 * Controls the main window: texts come from resource ids, rows from the record store, and each
 * management dialog from its factory, run modally. A device scan runs on a worker thread. The
 * worker posts a WM_USER_SCAN_STATE message per row and a WM_USER_WORK_DONE message at the end.
 * OnMessage handles these on the window's thread through OnScanState and OnWorkDone, which update
 * the rows and flags and then call DataToControls. While a scan runs, the buttons and Setting are
 * off. Cancel and exit set stopFlag and join the thread.
 */
#include "app/veyra_control_dlg.h"

#include <algorithm>
#include <iterator>

#include "app/main_window_texts.h"
#include "app/menu_strings.h"
#include "link/communication.h"
#include "link/device_connect.h"
#include "platform/debug_output.h"
#include "platform/resource_strings.h"
#include "protocol/result_text.h"
#include "store/record_store.h"
#include "ui/common_texts.h"
#include "ui/window_messages.h"

namespace {

// The digits are ASCII, so widening each char gives the same text: 42 becomes u"42".
std::u16string Decimal(unsigned value) {
  std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

CVeyraControlDlg::CVeyraControlDlg(CRecordStore& storeRef, CCommunication& connectionRef,
                                   std::u16string directory, ManagementDialogs dialogSet)
    : store(storeRef), connection(connectionRef), recordDirectory(std::move(directory)),
      dialogs(std::move(dialogSet)) {}

// Joins the scan thread before the members it reads and posts through are destroyed.
CVeyraControlDlg::~CVeyraControlDlg() { StopWorker(); }

void CVeyraControlDlg::OnInitDialog() {
  aboutItem = LoadResString(IDS_ABOUT_ITEM);
  // Opening may fail (for example a damaged file): the list is then empty,
  // and the operator hears which file and why. A repaired file, or a folder
  // that only allows reading, is told as well.
  if (store.Open(recordDirectory) != 0) MessageBox(store.OpenFailure(), MB_ICON_ERROR);
  for (const std::u16string& notice : store.OpenNotices()) MessageBox(notice, MB_ICON_WARNING);
  ApplyTexts();
  RefreshDeviceList();
  DebugOutput("Veyra Control Start");
}

void CVeyraControlDlg::ApplyTexts() {
  caption = LoadResString(IDS_MAIN_CAPTION);
  menuFile = LoadResString(IDS_MENU_FILE);
  menuSetting = LoadResString(IDS_MENU_SETTING);
  menuExit = LoadResString(IDS_MENU_EXIT);
  aboutItem = LoadResString(IDS_ABOUT_ITEM);
  allEmployeeText = LoadResString(IDS_ALL_EMPLOYEE_MANAGE);
  deviceManageText = LoadResString(IDS_DEVICE_MANAGE);
  employeeManageText = LoadResString(IDS_EMPLOYEE_MANAGE);
  upDownloadText = LoadResString(IDS_UP_DOWNLOAD);
  // The label follows the scan state, so a text refresh during a scan keeps "Cancel".
  scanText = LoadResString(Scanning() ? IDS_CANCEL : IDS_DEVICE_SCAN);
  exitText = LoadResString(IDS_EXIT);
  groupText = LoadResString(IDS_DEVICE_LIST);
  columnHeaders = {u"No", LoadResString(IDS_DEVICE_ID), LoadResString(IDS_DEVICE_NAME),
                   LoadResString(IDS_LINK_STATE)};
  DataToControls();
}

void CVeyraControlDlg::RefreshDeviceList() {
  rows.clear();
  DeviceEntry entry;
  for (bool more = store.FirstDeviceEntry(entry); more; more = store.NextDeviceEntry(entry)) {
    DeviceListRow row;
    // Numbers count from 0, since rows.size() is taken before the push.
    row.number = Decimal(static_cast<unsigned>(rows.size()));
    // Each row from its own value; one that cannot be read says so under its key.
    row.readable = entry.readable;
    // An unreadable entry shows its key id, because its record holds no device id to read.
    row.deviceId = Decimal(entry.readable ? entry.record.deviceInfo.deviceId : entry.id);
    row.name = entry.readable ? std::u16string(NameFieldText(entry.record.name)) : LoadResString(IDS_UNREADABLE_RECORD);
    rows.push_back(std::move(row));
  }
  DataToControls();
}

// Each dialog is built fresh and destroyed on return. refreshAfter is set for the dialogs that can
// change the device list.
void CVeyraControlDlg::RunManagementDialog(const DialogFactory& factory, bool refreshAfter) {
  if (!factory) {
    MessageBox(LoadResString(IDS_WINDOW_NOT_AVAILABLE), MB_ICON_INFORMATION);
    return;
  }
  std::unique_ptr<CDialog> dialog = factory();
  RunChildDialog(*dialog);
  if (refreshAfter) RefreshDeviceList();
}

void CVeyraControlDlg::OnAllEmployeeManage() { RunManagementDialog(dialogs.allEmployeeManage, false); }
void CVeyraControlDlg::OnDeviceManage() { RunManagementDialog(dialogs.deviceManage, true); }
void CVeyraControlDlg::OnEmployeeManage() { RunManagementDialog(dialogs.employeeManage, false); }
void CVeyraControlDlg::OnUpDownload() { RunManagementDialog(dialogs.upDownload, true); }

void CVeyraControlDlg::OnSetting() {
  // Off while a scan runs, so the setting dialog cannot run beside the worker.
  if (!settingEnabled) return;
  RunManagementDialog(dialogs.setting, false);
  // The language may have changed: columns, texts and rows anew.
  columnHeaders.clear();
  ApplyTexts();
  RefreshDeviceList();
}

void CVeyraControlDlg::OnAbout() { RunManagementDialog(dialogs.about, false); }

void CVeyraControlDlg::OnExit() {
  StopWorker();
  EndDialog(0);
}

void CVeyraControlDlg::OnCancel() { OnExit(); }

void CVeyraControlDlg::OnScanButton() {
  // The label tells the mode: anything but the scan text means a scan is running, so this press
  // cancels it.
  if (scanText != LoadResString(IDS_DEVICE_SCAN)) {
    // Cancel: the worker looks at the flag between readers.
    StopWorker(true);
    scanning = false;
    buttonsEnabled = true;
    settingEnabled = true;
    scanText = LoadResString(IDS_DEVICE_SCAN);
    DataToControls();
    return;
  }
  RefreshDeviceList();
  // A record file written elsewhere can hold more rows than there are ids.
  scanCount = static_cast<int>(std::min(rows.size(), std::size(scanIds)));
  if (scanCount == 0) return;
  for (int i = 0; i < scanCount; ++i) {
    unsigned id = 0;
    // Reads the row's decimal text back into a number: u"17" gives 17.
    for (char16_t c : rows[i].deviceId) id = id * 10 + static_cast<unsigned>(c - u'0');
    scanIds[i] = static_cast<uint8_t>(id);
    scanReadable[i] = rows[i].readable;
  }
  // If the thread fails to start, StartWorker has already said so and the label stays "Scan".
  if (!StartWorker(OP_DEVICE_SCAN)) return;
  scanText = LoadResString(IDS_CANCEL);
  // The scan button stays on while the other buttons are off, so the scan can be cancelled.
  scanButtonEnabled = true;
  DataToControls();
}

bool CVeyraControlDlg::StartWorker(int operation) {
  // The operation and stopFlag are set before the thread starts, so it sees them from its first
  // row.
  workerOperation = operation;
  stopFlag = 0;
  if (!worker.Start([this] { ScanWorker(); })) {
    MessageBox(u"Failed to create thread");
    return false;
  }
  scanning = operation == OP_DEVICE_SCAN;
  buttonsEnabled = false;
  settingEnabled = false;
  DataToControls();
  return true;
}

void CVeyraControlDlg::ScanWorker() {
  // stopFlag is checked only between rows, so a connection attempt in progress runs to its end
  // first.
  for (int i = 0; i < scanCount && stopFlag.load() != 1; ++i) {
    if (!scanReadable[i]) {
      PostMessage(WM_USER_SCAN_STATE, i, SCAN_UNREADABLE);
      continue;
    }
    PostMessage(WM_USER_SCAN_STATE, i, SCAN_CONNECTING);
    int result = ConnectDevice(connection, store, scanIds[i], false, false, true);
    // Only a ConnectDevice result of 0 counts as on-line.
    PostMessage(WM_USER_SCAN_STATE, i, result == 0 ? SCAN_ON_LINE : SCAN_OFF_LINE);
  }
  // Result 0 is posted whether the scan finished or was cancelled.
  PostMessage(WM_USER_WORK_DONE, OP_DEVICE_SCAN, 0);
}

void CVeyraControlDlg::StopWorker(bool keepPainting) {
  stopFlag = 1;
  worker.Join(keepPainting);
}

void CVeyraControlDlg::OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
  if (message == WM_USER_SCAN_STATE) OnScanState(static_cast<int>(wParam), static_cast<int>(lParam));
  if (message == WM_USER_WORK_DONE) OnWorkDone(static_cast<int>(wParam), static_cast<int>(lParam));
}

std::u16string CVeyraControlDlg::ScanStateText(int state) {
  switch (state) {
    case SCAN_ON_LINE: return LoadResString(IDS_ON_LINE);
    case SCAN_OFF_LINE: return LoadResString(IDS_OFF_LINE);
    case SCAN_CONNECTING: return LoadResString(IDS_CONNECTING);
    case SCAN_UNREADABLE: return LoadResString(IDS_UNREADABLE_RECORD);
    default: return {};
  }
}

void CVeyraControlDlg::OnScanState(int row, int state) {
  // A row index from a scan that no longer matches the rows is dropped.
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  rows[row].linkState = ScanStateText(state);
  DataToControls();
}

void CVeyraControlDlg::OnWorkDone(int operation, int result) {
  if (operation == OP_DEVICE_SCAN) scanning = false;
  buttonsEnabled = true;
  settingEnabled = true;
  // The worker posts 0, so after a scan this branch resets the label to "Scan".
  if (result != 0) {
    MessageBox(GetResultText(result));
  } else if (operation == OP_DEVICE_SCAN) {
    scanText = LoadResString(IDS_DEVICE_SCAN);
  }
  DataToControls();
}
