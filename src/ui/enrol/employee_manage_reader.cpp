// Employee Manage: Enroll, Delete and Delete All. The dialog's thread checks
// and collects; the worker connects and talks to the reader; the dialog's
// thread shows the outcome in OnWorkDone.
#include "platform/resource_strings.h"
#include "protocol/result_text.h"
#include "ui/devices/device_texts.h"
#include "ui/enrol/employee_manage_dlg.h"
#include "ui/enrol/enroll_dlg.h"
#include "ui/enrol/enrolled_users.h"
#include "ui/user_id_text.h"
#include "ui/window_messages.h"

namespace {
constexpr uint32_t IDS_INPUT_NAME = 215;
constexpr uint32_t IDS_INPUT_CORRECT_USER_ID = 216;
constexpr uint32_t IDS_NO_ITEMS_IN_LIST = 303;
constexpr uint32_t IDS_SELECT_USER_TO_DELETE = 304;
}  // namespace

// The form is read first, so the checks see what the operator typed.
bool CEmployeeManageDlg::CheckUserFields() {
  ControlsToData();
  if (nameText.empty()) {
    MessageBox(LoadResString(IDS_INPUT_NAME));
    return false;
  }
  // The id must start with a digit and convert to a nonzero number. "0" fails on its value, and
  // "x12" or "-5" fails on its first character.
  if (userIdText.empty() || userIdText[0] < u'0' || userIdText[0] > u'9' || TextToNumber(userIdText) == 0) {
    MessageBox(LoadResString(IDS_INPUT_CORRECT_USER_ID));
    return false;
  }
  return true;
}

void CEmployeeManageDlg::OnEnroll() {
  if (workerRunning) return;
  if (!CheckUserFields()) return;
  auto next = std::make_shared<EmployeeJob>();
  next->operation = OP_CONNECT_FOR_ENROLL;
  next->deviceId = SelectedDeviceId();
  next->enrollUserId = TextToNumber(userIdText);
  next->updateFlag = updateChecked ? 1 : 0;
  StartWorker(next);
}

void CEmployeeManageDlg::RunEnrollDialog(const EmployeeJob& connected) {
  // The enrol dialog sets listChanged once an enrolment ends. Clearing it just before the run
  // means only this run's change refreshes the list.
  CEnrollDlg enroll(store, connection, connected.deviceId, connected.enrollUserId, connected.updateFlag,
                    listChanged);
  listChanged = false;
  RunChildDialog(enroll);
  if (listChanged) FillUserList(connected.deviceId);
}

void CEmployeeManageDlg::OnDelete() {
  if (workerRunning) return;
  if (currentDeviceId == 0) {
    MessageBox(LoadResString(IDS_SELECT_DEVICE));
    return;
  }
  if (userList.GetItemCount() == 0) {
    MessageBox(LoadResString(IDS_NO_ITEMS_IN_LIST));
    return;
  }
  // As many ids as there are ticked rows: the list grows with them.
  std::vector<uint32_t> ticked;
  for (int row = 0; row < userList.GetItemCount(); ++row)
    if (userList.GetCheck(row))
      ticked.push_back(TextToNumber(userList.GetItemText(row, ENROLLED_COL_USER_ID)));
  if (ticked.empty()) {
    MessageBox(LoadResString(IDS_SELECT_USER_TO_DELETE));
    return;
  }
  auto next = std::make_shared<EmployeeJob>();
  next->operation = OP_DELETE_USERS;
  // The job owns the moved ids, so ticks changed while it runs do not affect it.
  next->deviceId = static_cast<uint8_t>(currentDeviceId);
  next->deleteUserIds = std::move(ticked);
  StartWorker(next);
}

void CEmployeeManageDlg::OnDeleteAll() {
  if (workerRunning) return;
  // Delete All asks no question. It starts at once with the combo's device and makes that the
  // current device.
  currentDeviceId = SelectedDeviceId();
  auto next = std::make_shared<EmployeeJob>();
  next->operation = OP_DELETE_ALL_USERS;
  next->deviceId = static_cast<uint8_t>(currentDeviceId);
  StartWorker(next);
}

void CEmployeeManageDlg::StartWorker(std::shared_ptr<EmployeeJob> next) {
  // The dialog keeps job until the next start, so OnWorkDone and the cancel paths can reach it.
  // The worker holds its own shared reference.
  job = next;
  std::shared_ptr<DeviceWorkerMailbox> box = mailbox;
  CCommunication& reader = connection;
  CRecordStore& records = store;
  // The lambda holds the mailbox and the job by shared pointer and the connection and store by
  // reference. It never touches this dialog and reports only through the mailbox.
  const bool started = worker.Start([next, box, &reader, &records] {
    const int result = RunEmployeeJob(reader, records, *next);
    box->Post(WM_USER_WORK_DONE, next->operation, result);
  });
  // On failure, workerRunning stays false and the controls stay enabled.
  if (!started) {
    MessageBox(TEXT_THREAD_FAILED);
    return;
  }
  workerRunning = true;
  EnableControls(false);
}

void CEmployeeManageDlg::OnWorkDone(int operation, int result) {
  // The message is ignored unless a worker started by this dialog has not yet reported.
  if (!workerRunning || !job) return;
  workerRunning = false;
  worker.Join();  // it has posted its last message and is ending
  std::shared_ptr<EmployeeJob> done = job;
  EnableControls(true);
  if (done->connectResult != LINK_OPEN) {
    // Delete has seen the link's own messages only; the others word the result.
    if (operation != OP_DELETE_USERS) MessageBox(GetConnectText(done->connectResult));
    return;
  }
  if (operation == OP_CONNECT_FOR_ENROLL) {
    // The enrol dialog runs only after the worker has been joined, so it has the connection to
    // itself.
    RunEnrollDialog(*done);
    return;
  }
  if (result != RESULT_OK) {
    MessageBox(GetResultText(result));
    return;
  }
  // A successful delete has removed enrolments from the store, so the list is read again for the
  // current device.
  FillUserList(static_cast<uint8_t>(currentDeviceId));
}
