// Upload/Download: the lists, the buttons and the one worker.
#include "ui/transfer/up_download_dlg.h"

#include <algorithm>

#include "platform/message_box.h"
#include "platform/resource_strings.h"
#include "protocol/result_text.h"
#include "ui/devices/device_texts.h"
#include "ui/devices/form_numbers.h"
#include "ui/devices/input_dev_name_dlg.h"
#include "ui/enrol/enrolled_users.h"
#include "ui/transfer/log_format.h"
#include "ui/transfer/transfer_texts.h"
#include "ui/transfer/upload_setting_dlg.h"
#include "ui/window_messages.h"

namespace {
// Widths in the list control's units for the id and name columns of both device lists.
constexpr int DEVICE_ID_COLUMN_WIDTH = 87;
constexpr int DEVICE_NAME_COLUMN_WIDTH = 103;

// Old columns are removed first, so running OnInitDialog again does not duplicate them. The upload
// list stays without check boxes because its source is picked by selection; the download list gets
// them so that targets are ticked.
void SetUpDeviceList(CReportCtrl& list, bool checkBoxes) {
  while (list.GetColumnCount() > 0) list.DeleteColumn(0);
  list.InsertColumn(DEVICE_COL_ID, LoadResString(IDS_DEVICE_ID_LABEL), REPORT_ALIGN_CENTER, DEVICE_ID_COLUMN_WIDTH);
  list.InsertColumn(DEVICE_COL_NAME, LoadResString(IDS_DEVICE_NAME_LABEL), REPORT_ALIGN_CENTER,
                    DEVICE_NAME_COLUMN_WIDTH);
  list.SetExtendedStyle({.gridLines = true, .checkBoxes = checkBoxes});
  list.SetSingleSelection(true);
}

// The number in a row's column; a field that holds none reads as 0.
uint32_t RowNumber(const CReportCtrl& list, int row, int column) {
  uint32_t value = 0;
  // Text with no leading number gives 0 rather than failing.
  return LeadingNumber(list.GetItemText(row, column), value) ? value : 0;
}

uint8_t RowDeviceId(const CReportCtrl& list, int row) {
  // Ids are clamped into uint8_t range: "300" gives 255 and "abc" gives 0.
  return static_cast<uint8_t>(std::min<uint32_t>(RowNumber(list, row, DEVICE_COL_ID), 255));
}
}  // namespace

// The worker's view of the dialog: the log pane (its own lock), the cancel
// flag and the mailbox; nothing else of the dialog.
class CUpDownloadDlg::Report : public ITransferReport {
 public:
  // `log` and `cancel` are references into the dialog, so the dialog must outlive the worker; the
  // destructor and OnCancel join it for that reason. The mailbox is shared, so the worker's copy
  // stays valid.
  Report(CEditLog& logRef, std::atomic<bool>& cancelRef, std::shared_ptr<DeviceWorkerMailbox> boxRef)
      : log(logRef), cancel(cancelRef), box(std::move(boxRef)) {}
  void Log(const std::u16string& text) override { log.AddText(text, false); }
  // Progress goes as a message, so only the window thread touches progressPosition and the
  // controls.
  void Progress(int percent) override { box->Post(WM_USER_PROGRESS, percent, 0); }
  bool CancelRequested() override { return cancel.load(); }

 private:
  CEditLog& log;
  std::atomic<bool>& cancel;
  std::shared_ptr<DeviceWorkerMailbox> box;
};

// The mailbox is connected here and again in OnInitDialog, so a dialog whose OnDestroy
// disconnected it can be shown again.
CUpDownloadDlg::CUpDownloadDlg(CRecordStore& storeRef, CCommunication& connectionRef)
    : store(storeRef), connection(connectionRef) {
  ConnectMailbox();
}

// Disconnecting first keeps the worker's final posts away from this object; setting cancel before
// the join lets the worker stop instead of running to the end.
CUpDownloadDlg::~CUpDownloadDlg() {
  mailbox->Disconnect();
  cancelRequested = true;
  worker.Join();
}

void CUpDownloadDlg::ConnectMailbox() {
  mailbox->Connect(
      [this](uint32_t message, intptr_t wParam, intptr_t lParam) { PostMessage(message, wParam, lParam); });
}

void CUpDownloadDlg::OnInitDialog() {
  ConnectMailbox();
  texts.caption = LoadResString(IDS_UP_DOWNLOAD_CAPTION);
  texts.uploadDevice = LoadResString(IDS_UPLOAD_DEVICE);
  texts.downloadDevice = LoadResString(IDS_DOWNLOAD_DEVICE);
  texts.fromDeviceToPc = LoadResString(IDS_FROM_DEVICE_TO_PC);
  texts.fromPcToDevice = LoadResString(IDS_FROM_PC_TO_DEVICE);
  texts.close = LoadResString(IDS_CLOSE_BUTTON);
  texts.selectAll = LoadResString(IDS_SELECT_ALL);
  texts.cancel = LoadResString(IDS_CANCEL_BUTTON);
  texts.verifyAfterWrite = LoadResString(IDS_VERIFY_AFTER_WRITE);
  fromDeviceToPcText = texts.fromDeviceToPc;
  fromPcToDeviceText = texts.fromPcToDevice;
  userGroupTitle = LoadResString(IDS_USER_LIST_GROUP);

  SetUpDeviceList(uploadList, false);
  SetUpDeviceList(downloadList, true);
  SetUpEnrolledUserList(userList);
  userList.SetExtendedStyle({.gridLines = true, .checkBoxes = false});
  userList.SetSingleSelection(false);
  userList.DeleteAllItems();

  progressPosition = PROGRESS_MIN;
  selectAllVisible = false;
  verifyAfterWrite = false;
  // All buttons start enabled with their normal captions, which were set just above;
  // sourceDeviceId -1 means no source is chosen, and both buttons check for that.
  controlsEnabled = fromDeviceToPcEnabled = fromPcToDeviceEnabled = true;
  sourceDeviceId = -1;
  selectedUserIds.clear();
  targetDeviceIds.clear();
  cancelRequested = false;
  FillTransferDeviceLists();
}

// Only progress is handled here; every other message, including the worker's completion, goes to
// HandleWorkerMessage.
void CUpDownloadDlg::OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
  if (message == WM_USER_PROGRESS) {
    progressPosition = static_cast<int>(wParam);
    DataToControls();
    return;
  }
  HandleWorkerMessage(*this, message, wParam, lParam);
}

// A running transfer is told to stop and waited for before the dialog ends, because its Report
// holds references into this dialog.
void CUpDownloadDlg::OnCancel() {
  if (workerRunning) {
    cancelRequested = true;
    worker.Join();
    workerRunning = false;
  }
  EndDialog(IDCANCEL_RESULT);
}

void CUpDownloadDlg::OnDestroy() { mailbox->Disconnect(); }

void CUpDownloadDlg::FillTransferDeviceLists() {
  uploadList.DeleteAllItems();
  downloadList.DeleteAllItems();
  DeviceRecord entry;
  int row = 0;
  // Devices are listed in store order with the same row index in both lists.
  for (bool more = store.FirstDevice(entry); more; more = store.NextDevice(entry), ++row) {
    const std::u16string id = DecimalText(entry.deviceInfo.deviceId);
    const std::u16string name(NameFieldText(entry.name));
    for (CReportCtrl* list : {&uploadList, &downloadList}) {
      list->InsertItem(row, id);
      list->SetItemText(row, DEVICE_COL_NAME, name);
    }
  }
}

void CUpDownloadDlg::FillUserList(uint8_t deviceId) {
  FillEnrolledUserListInOrder(userList, ReadEnrolledUsersInStoreOrder(store, deviceId));
}

void CUpDownloadDlg::EnableControls(bool enable) {
  controlsEnabled = fromDeviceToPcEnabled = fromPcToDeviceEnabled = enable;
  DataToControls();
}

// The operator's choices are copied into a fresh TransferJob, so the worker never reads the
// dialog's fields while the operator edits them.
bool CUpDownloadDlg::StartWorker(int code) {
  cancelRequested = false;
  operation = code;
  auto next = std::make_shared<TransferJob>();
  next->operation = code;
  next->sourceDeviceId = static_cast<uint8_t>(sourceDeviceId);
  next->selectedUserIds = selectedUserIds;
  next->targetDeviceIds = targetDeviceIds;
  next->newDeviceName = newDeviceName;
  // Verification applies only to the two download operations; with the box ticked, OP_UPLOAD_USERS
  // still gets false.
  next->verifyAfterWrite = verifyAfterWrite && (code == OP_DOWNLOAD_REGISTERED || code == OP_DOWNLOAD_NEW_DEVICE);
  std::copy(std::begin(newDevicePassword), std::end(newDevicePassword), next->newDevicePassword);
  job = next;
  auto report = std::make_shared<Report>(log, cancelRequested, mailbox);
  std::shared_ptr<DeviceWorkerMailbox> box = mailbox;
  CCommunication& reader = connection;
  CRecordStore& records = store;
  // The lambda captures shared_ptr copies of the job, report and mailbox, but captures store and
  // connection by reference.
  bool started = worker.Start([next, report, box, &reader, &records] {
    int result = RunTransfer(reader, records, *next, *report);
    // The operation code is posted with the result, so OnWorkDone can match it against the current
    // job.
    box->Post(WM_USER_WORK_DONE, next->operation, result);
  });
  // If the thread did not start, the controls stay as they were and false tells the caller to
  // leave the button captions alone.
  if (!started) {
    MessageBox(TEXT_THREAD_FAILED);
    return false;
  }
  workerRunning = true;
  EnableControls(false);
  return true;
}

// Progress back to the start, the old log gone, then the worker; the
// button that started it becomes its Cancel.
void CUpDownloadDlg::StartFromButton(int code, bool upload) {
  // The bar and the log are reset before the worker starts, so nothing from the previous run mixes
  // with the new one.
  progressPosition = PROGRESS_MIN;
  ClearLog();
  if (!StartWorker(code)) return;
  // Everything else is disabled, but the button that started the run is re-enabled with the Cancel
  // caption.
  if (upload) {
    fromDeviceToPcText = texts.cancel;
    fromDeviceToPcEnabled = true;
  } else {
    fromPcToDeviceText = texts.cancel;
    fromPcToDeviceEnabled = true;
  }
  DataToControls();
}

// This blocks the window thread until the worker returns, then re-enables everything.
void CUpDownloadDlg::StopTransfer() {
  cancelRequested = true;
  worker.Join();
  workerRunning = false;
  EnableControls(true);
}

void CUpDownloadDlg::OnWorkDone(int code, int result) {
  // A completion that matches no current job, or an older operation code, is ignored.
  if (job == nullptr || code != job->operation) return;
  workerRunning = false;
  worker.Join();  // it has posted its last message and is ending
  EnableControls(true);
  // OK and "not connected" raise no box here; registration failure has its own text, and any other
  // result is shown through GetResultText.
  if (result == TRANSFER_REGISTER_FAILED)
    MessageBox(LoadResString(IDS_REGISTERING_FAILED));
  else if (result != RESULT_OK && result != TRANSFER_NOT_CONNECTED)
    MessageBox(GetResultText(result));
  // Only the button of the side that ran gets its normal caption back.
  if (code == OP_UPLOAD_USERS || code == OP_UPLOAD_NEW_DEVICE) {
    fromDeviceToPcText = texts.fromDeviceToPc;
    if (code == OP_UPLOAD_NEW_DEVICE) {
      // Shown here, on the window's thread, rather than by the worker.
      if (job->readerHadNoUsers)
        MessageBoxCaption(LoadResString(IDS_USER_IS_EMPTY), LoadResString(IDS_MSG_CAPTION), MB_ICON_NONE);
      // A new-device upload registers a reader, so both device lists are rebuilt and the old user
      // list is cleared.
      FillTransferDeviceLists();
      userList.DeleteAllItems();
    }
  } else {
    fromPcToDeviceText = texts.fromPcToDevice;
  }
  // The count is read before the job is released; the box comes after DataToControls.
  const int mismatches = job->verifyMismatches;
  job.reset();
  DataToControls();
  // Last, over a window that shows the finished run.
  if (mismatches > 0)
    MessageBox(FormatText(LoadResString(IDS_VERIFY_MISMATCH_MESSAGE), {DecimalText(mismatches)}));
}

void CUpDownloadDlg::OnUploadListClick() {
  std::vector<int> selected = uploadList.GetSelectedRows();
  if (selected.empty()) return;
  // Only the first selected row counts; the device list uses single selection anyway.
  sourceDeviceId = RowDeviceId(uploadList, selected.front());
  FillUserList(static_cast<uint8_t>(sourceDeviceId));
  userGroupTitle =
      FormatText(LoadResString(IDS_USER_LIST_IN), {uploadList.GetItemText(selected.front(), DEVICE_COL_NAME)});
  DataToControls();
}

bool CUpDownloadDlg::RunConnectionSetting() {
  // The child dialog writes straight into newDeviceId and newDevicePassword through references.
  CUploadSettingDlg setting(store, connection, newDeviceId, newDevicePassword);
  return RunChildDialog(setting) == IDOK_RESULT;
}

void CUpDownloadDlg::CollectSelectedUsers() {
  selectedUserIds.clear();
  // A row whose id cell holds no number adds user id 0.
  for (int row : userList.GetSelectedRows())
    selectedUserIds.push_back(RowNumber(userList, row, ENROLLED_COL_USER_ID));
}

void CUpDownloadDlg::OnFromDeviceToPc() {
  // A caption other than the normal one means a transfer is running, so the press acts as Cancel.
  if (fromDeviceToPcText != texts.fromDeviceToPc) {
    StopTransfer();
    fromDeviceToPcText = texts.fromDeviceToPc;
    DataToControls();
    return;
  }
  ControlsToData();
  // With no reader selected, the operator is adding a new reader: first a connection, then a name,
  // then an upload from it.
  if (uploadList.GetSelectedCount() == 0) {
    if (!RunConnectionSetting()) return;
    CInputDevNameDlg naming(store, newDeviceId, newDeviceName);
    // The source changes only once the reader has its name: a cancelled
    // name leaves the list and the source as they were.
    if (RunChildDialog(naming) != IDOK_RESULT) return;
    sourceDeviceId = newDeviceId;
    StartFromButton(OP_UPLOAD_NEW_DEVICE, true);
    return;
  }
  // A source is also needed when a row is selected but the list was never clicked.
  if (sourceDeviceId == -1) {
    MessageBox(LoadResString(IDS_SELECT_SOURCE_DEVICE));
    return;
  }
  if (userList.GetSelectedCount() == 0) {
    MessageBox(LoadResString(IDS_SELECT_USERS_TO_UPLOAD));
    return;
  }
  CollectSelectedUsers();
  // The source reader is connected at the start of the worker.
  StartFromButton(OP_UPLOAD_USERS, true);
}

void CUpDownloadDlg::OnFromPcToDevice() {
  if (fromPcToDeviceText != texts.fromPcToDevice) {
    StopTransfer();
    fromPcToDeviceText = texts.fromPcToDevice;
    DataToControls();
    return;
  }
  ControlsToData();
  if (sourceDeviceId == -1) {
    MessageBox(LoadResString(IDS_SELECT_SOURCE_DEVICE));
    return;
  }
  // An empty user list gets its own message, apart from users that are listed but not selected.
  if (userList.GetItemCount() == 0) {
    MessageBox(LoadResString(IDS_NO_ITEMS_IN_USER_LIST));
    return;
  }
  if (userList.GetSelectedCount() == 0) {
    MessageBox(LoadResString(IDS_SELECT_USERS_TO_UPLOAD));
    return;
  }
  CollectSelectedUsers();
  targetDeviceIds.clear();
  // The targets are every ticked row of the download list, in list order.
  for (int row = 0; row < downloadList.GetItemCount(); ++row)
    if (downloadList.GetCheck(row))
      targetDeviceIds.push_back(RowDeviceId(downloadList, row));
  // With nothing ticked, the download goes to a new reader set up through Connection Setting.
  if (targetDeviceIds.empty()) {
    if (!RunConnectionSetting()) return;
    StartFromButton(OP_DOWNLOAD_NEW_DEVICE, false);
    return;
  }
  StartFromButton(OP_DOWNLOAD_REGISTERED, false);
}
