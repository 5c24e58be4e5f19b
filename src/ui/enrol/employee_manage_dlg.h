#pragma once
// "Employee Manage": the users the PC knows as enrolled on one reader, the
// start of an enrolment for a user picked from the list or the directory,
// and deleting users on the reader through the dialog's one worker.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/communication.h"
#include "store/record_store.h"
#include "ui/devices/device_worker.h"
#include "ui/dialog.h"
#include "ui/dialog_worker.h"
#include "ui/enrol/employee_manage_worker.h"
#include "ui/widgets/photo_wnd.h"
#include "ui/widgets/report_ctrl.h"

struct EmployeeManageTexts {
  std::u16string caption, userListGroup, name, userId, managementGroup, deviceName;
  std::u16string update, enroll, selectUser, remove, removeAll, close;
};

class CEmployeeManageDlg : public CDialog {
 public:
  CEmployeeManageDlg(CRecordStore& store, CCommunication& connection);
  // A worker still inside a reader command is waited for, so the connection
  // is never used by two threads.
  ~CEmployeeManageDlg() override;

  void OnInitDialog() override;
  void OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
  // Close, Escape and the close box: a running delete stops before its next user.
  void OnCancel() override;
  void OnDestroy() override;

  void FillDeviceCombo();
  // 0 without a combo selection or when the selected name is not registered.
  uint8_t SelectedDeviceId();
  void FillUserList(uint8_t deviceId);
  bool CheckUserFields();
  void ShowSelectedUser();
  void EnableControls(bool enable);

  // The operator's actions (the view sets deviceSelection before the first).
  void OnDeviceSelectionChanged();
  // Every change of a row (selection, focus, check box) arrives here.
  void OnUserListItemChanged();
  void OnSelectUser();
  void OnEnroll();
  void OnDelete();
  void OnDeleteAll();
  void OnClose() { OnCancel(); }

  bool WorkerRunning() const { return workerRunning; }

  EmployeeManageTexts texts;
  CReportCtrl userList;
  CPhotoWnd photo;  // the user last clicked or selected
  std::vector<std::u16string> deviceNames;
  int deviceSelection = -1;  // index into deviceNames, -1 = none
  std::u16string nameText, userIdText;
  bool updateChecked = false;
  // The control group; Delete All and Select User go with it, so no second
  // reader operation or store iteration starts while the worker runs.
  bool controlsEnabled = true;

  int currentDeviceId = 0;
  uint32_t selectedUserId = 0;
  // Set by the Enroll dialog once an enrolment has ended.
  bool listChanged = false;

  void OnWorkDone(int operation, int result);

 private:
  void StartWorker(std::shared_ptr<EmployeeJob> next);
  void RunEnrollDialog(const EmployeeJob& connected);
  void ConnectMailbox();

  class ListWatcher : public IReportCtrlObserver {
   public:
    explicit ListWatcher(CEmployeeManageDlg& owner) : dialog(owner) {}
    void OnRowsReset() override {}
    void OnRowChanged(int) override { dialog.OnUserListItemChanged(); }

   private:
    CEmployeeManageDlg& dialog;
  };

  CRecordStore& store;
  CCommunication& connection;
  ListWatcher listWatcher{*this};
  CDialogWorker worker;
  std::shared_ptr<DeviceWorkerMailbox> mailbox = std::make_shared<DeviceWorkerMailbox>();
  std::shared_ptr<EmployeeJob> job;
  bool workerRunning = false;
};
