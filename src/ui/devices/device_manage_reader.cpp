// Device Manage: the operations that talk to a reader. The dialog's thread
// checks the form, asks and plans the link; one worker opens the link and runs
// the reader commands; the dialog's thread stores and shows the outcome in
// OnWorkDone.
#include <algorithm>
#include <cstring>

#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "protocol/result_text.h"
#include "ui/devices/device_manage_dlg.h"
#include "ui/devices/device_texts.h"
#include "ui/window_messages.h"

DeviceLinkPlan CDeviceManageDlg::FormLink(DeviceLinkKind kind, uint8_t deviceId) const {
  DeviceLinkPlan plan;
  plan.kind = kind;
  plan.mode = linkMode;
  plan.port = comPort;
  plan.baudIndex = baudRate;
  plan.deviceId = deviceId;
  return plan;
}

bool CDeviceManageDlg::ConnectByForm(uint8_t deviceId) {
  if (!ReadForm()) return false;
  if (linkMode < 0) {
    MessageBox(LoadResString(IDS_SELECT_CONNECTION_MODE));
    return false;
  }
  if (linkMode == LINK_SERIAL) {
    if (comPort < 0) {
      MessageBox(LoadResString(IDS_SELECT_COM_PORT));
      return false;
    }
    if (baudRate < 0) {
      MessageBox(LoadResString(IDS_SELECT_BAUD_RATE));
      return false;
    }
    // Yes means the operator goes back to check the wiring.
    if (deviceId == 0 && AskYesNo(LoadResString(IDS_ONE_DEVICE_ONLY))) return false;
  }
  link = FormLink(DeviceLinkKind::ByForm, deviceId);
  return true;
}

bool CDeviceManageDlg::ConnectRegistered(uint8_t id, bool explainFailure) {
  if (!ReadForm()) return false;
  DeviceRecord registered;
  if (store.GetDevice(id, &registered) != STORE_OK) return false;
  link = FormLink(DeviceLinkKind::Registered, registered.deviceInfo.deviceId);
  std::memcpy(link.password, registered.password, sizeof link.password);
  link.explainFailure = explainFailure;
  return true;
}

void CDeviceManageDlg::StartWorker(int operation) {
  auto next = std::make_shared<DeviceJob>();
  next->operation = operation;
  next->link = link;
  next->record = record;
  if (operation == OP_READ_UNREGISTERED) {
    std::string ansi = ToAnsi(password);
    std::memcpy(next->password, ansi.data(), std::min(ansi.size(), sizeof next->password));
  }
  link = DeviceLinkPlan{};  // each plan serves one operation
  job = next;
  std::shared_ptr<DeviceWorkerMailbox> box = mailbox;
  CCommunication& reader = connection;
  CRecordStore& records = store;
  bool started = worker.Start([next, box, &reader, &records] {
    // Once the window has gone, nobody is left to read what the worker has to say.
    CScopedBoxGate gate([box] { return box->Abandoned(); });
    int result = ConnectForJob(reader, records, *next) ? RunDeviceOperation(reader, *next) : DEVICE_NOT_CONNECTED;
    box->Post(WM_USER_WORK_DONE, next->operation, result);
  });
  if (!started) {
    MessageBox(TEXT_THREAD_FAILED);
    return;
  }
  workerRunning = true;
  EnableControls(false);
}

void CDeviceManageDlg::OnWorkDone(int operation, int result) {
  if (!workerRunning || !job) return;
  workerRunning = false;
  worker.Join();  // it has posted its last message and is ending
  record = job->record;
  EnableControls(true);
  if (result == DEVICE_NOT_CONNECTED) return;  // the worker has said why
  if (result != RESULT_OK) {
    MessageBox(GetResultText(result));
    return;
  }
  switch (operation) {
    case OP_SET_INFO:
      record.linkMode = static_cast<uint8_t>(linkMode);
      record.comPort = static_cast<uint8_t>(comPort + 1);
      store.UpdateDevice(static_cast<uint8_t>(currentDeviceId), record);
      if (record.deviceInfo.deviceId != currentDeviceId)
        store.ChangeEnrollDevice(static_cast<uint8_t>(currentDeviceId), record.deviceInfo.deviceId);
      FillDeviceList();
      RecordToForm(record);
      MessageBox(LoadResString(IDS_SET_INFO_DONE));
      break;
    case OP_GET_INFO: {
      record.linkMode = static_cast<uint8_t>(linkMode);
      record.comPort = static_cast<uint8_t>(comPort + 1);
      const uint8_t reportedId = record.deviceInfo.deviceId;
      const bool moved = reportedId != currentDeviceId;
      if (reportedId != 0) {
        // Moving onto another registered device's id would overwrite it.
        if (moved && store.DeviceExists(reportedId)) {
          MessageBox(LoadResString(IDS_DEVICE_ID_EXISTS));
          return;
        }
        store.UpdateDevice(static_cast<uint8_t>(currentDeviceId), record);
        if (moved) {
          store.ChangeEnrollDevice(static_cast<uint8_t>(currentDeviceId), reportedId);
          FillDeviceList();
        }
      }
      RecordToForm(record);
      MessageBox(LoadResString(IDS_GET_INFO_DONE));
      break;
    }
    case OP_READ_UNREGISTERED:
      lastRead = record;
      lastReadValid = true;
      ReadBackToForm(record);
      MessageBox(LoadResString(IDS_GET_INFO_DONE));
      break;
    case OP_INIT_DEVICE:
      MessageBox(LoadResString(IDS_INIT_DONE));
      break;
    case OP_ENTER_ISP:
      MessageBox(LoadResString(IDS_ISP_DONE));
      break;
    default:  // OP_ADJUST_BRIGHTNESS says nothing
      break;
  }
}

void CDeviceManageDlg::OnSetInformation() {
  if (!CheckForm()) return;
  currentDeviceId = SelectedDeviceId();
  if (currentDeviceId == -1) {
    MessageBox(LoadResString(IDS_SELECT_DEVICE));
    return;
  }
  if (RefuseUnreadable(currentDeviceId) || !NewBaudRateChosen() || !NameFits()) return;
  const uint8_t id = static_cast<uint8_t>(currentDeviceId);
  DeviceRecord stored{};
  store.GetDevice(id, &stored);
  if (NameFieldText(stored.name) != deviceName && store.DeviceNameExists(deviceName)) {
    MessageBox(LoadResString(IDS_DEVICE_NAME_EXISTS));
    return;
  }
  if (!AskYesNo(LoadResString(IDS_REALLY_SET_INFO))) return;
  // Bytes the form does not cover keep their stored values.
  record = stored;
  FormToRecord(record);
  if (record.deviceInfo.deviceId != id && store.DeviceExists(record.deviceInfo.deviceId)) {
    MessageBox(LoadResString(IDS_DEVICE_ID_EXISTS));
    return;
  }
  // The link uses the id and password the reader has now; the worker sends the new ones.
  if (ConnectRegistered(id)) StartWorker(OP_SET_INFO);
}

void CDeviceManageDlg::OnGetInformation() {
  currentDeviceId = SelectedDeviceId();
  if (RefuseUnreadable(currentDeviceId)) return;
  if (currentDeviceId == -1) {
    if (!ConnectByForm()) return;
    record = DeviceRecord{};
    StartWorker(OP_READ_UNREGISTERED);
    return;
  }
  const uint8_t id = static_cast<uint8_t>(currentDeviceId);
  if (!ConnectRegistered(id)) return;
  // Read here rather than on the worker, so the store stays on this thread.
  record = DeviceRecord{};
  store.GetDevice(id, &record);
  StartWorker(OP_GET_INFO);
}

void CDeviceManageDlg::OnDeviceInit() {
  if (!AskYesNo(LoadResString(IDS_REALLY_INIT))) return;
  // The reader on the form's link, whatever row is selected.
  if (ConnectByForm()) StartWorker(OP_INIT_DEVICE);
}

void CDeviceManageDlg::OnAutoBrightnessAdjust() {
  // The operator's unsaved edits must survive the controls being disabled.
  if (!ReadForm()) return;
  currentDeviceId = SelectedDeviceId();
  if (currentDeviceId == -1) {
    MessageBox(LoadResString(IDS_SELECT_DEVICE));
    return;
  }
  if (RefuseUnreadable(currentDeviceId) || !AskYesNo(LoadResString(IDS_REALLY_ADJUST))) return;
  MessageBox(LoadResString(IDS_SCREEN_SENSOR));
  link = DeviceLinkPlan{};
  link.kind = DeviceLinkKind::Stored;
  link.deviceId = static_cast<uint8_t>(currentDeviceId);
  StartWorker(OP_ADJUST_BRIGHTNESS);
}

void CDeviceManageDlg::OnEnterIspMode() {
  currentDeviceId = SelectedDeviceId();
  if (currentDeviceId == -1) {
    MessageBox(LoadResString(IDS_SELECT_DEVICE));
    return;
  }
  if (RefuseUnreadable(currentDeviceId) || !AskYesNo(LoadResString(IDS_REALLY_ISP))) return;
  if (ConnectRegistered(static_cast<uint8_t>(currentDeviceId), true))
    StartWorker(OP_ENTER_ISP);
  else
    MessageBox(GetConnectText(LINK_UNUSABLE));
}
