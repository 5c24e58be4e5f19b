#pragma once
// "Upload/Download": copies users' cards and fingerprint templates from a
// reader to the PC ("From Device To PC") and from the PC to readers ("From
// PC To Device"). The transfers themselves are RunTransfer's; this dialog
// chooses source, users and targets, runs one transfer at a time on its
// worker and shows the log and the progress.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/communication.h"
#include "store/record_store.h"
#include "ui/devices/device_worker.h"
#include "ui/dialog.h"
#include "ui/dialog_worker.h"
#include "ui/transfer/transfer_operations.h"
#include "ui/widgets/edit_log.h"
#include "ui/widgets/report_ctrl.h"

constexpr int TRANSFER_LOG_INTERVAL_MS = 500;
constexpr int PROGRESS_MIN = 1;
constexpr int PROGRESS_MAX = 100;

enum TransferDeviceColumn { DEVICE_COL_ID, DEVICE_COL_NAME };

struct UpDownloadTexts {
  std::u16string caption, uploadDevice, downloadDevice, fromDeviceToPc, fromPcToDevice, close, selectAll, cancel,
      verifyAfterWrite;
};

class CUpDownloadDlg : public CDialog {
 public:
  CUpDownloadDlg(CRecordStore& store, CCommunication& connection);
  // Waits for a transfer still running (it has been told to stop).
  ~CUpDownloadDlg() override;

  void OnInitDialog() override;
  void OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
  void OnCancel() override;  // "Close", Escape and the close box
  void OnDestroy() override;

  void FillTransferDeviceLists();
  void FillUserList(uint8_t deviceId);
  void ClearLog() { log.Clear(); }
  void EnableControls(bool enable);
  void StopTransfer();
  void OnWorkDone(int operation, int result);

  // The operator's actions.
  void OnUploadListClick();
  void OnFromDeviceToPc();
  void OnFromPcToDevice();
  void OnClose() { OnCancel(); }

  bool WorkerRunning() const { return workerRunning; }

  UpDownloadTexts texts;
  CReportCtrl uploadList, userList, downloadList;
  std::u16string userGroupTitle;
  std::u16string fromDeviceToPcText, fromPcToDeviceText;  // "Cancel" while their transfer runs
  bool controlsEnabled = true;
  bool fromDeviceToPcEnabled = true, fromPcToDeviceEnabled = true;
  bool selectAllVisible = false;
  int progressPosition = PROGRESS_MIN;
  // "Verify after writing": the downloads read each written template back.
  // Unticked at every opening, so a slower run is always the operator's choice.
  bool verifyAfterWrite = false;
  CEditLog log{TRANSFER_LOG_INTERVAL_MS};

  int operation = 0;
  int sourceDeviceId = -1;
  int newDeviceId = 0;
  uint8_t newDevicePassword[DEVICE_PASSWORD_SIZE]{};
  std::u16string newDeviceName;
  std::vector<uint32_t> selectedUserIds;
  std::vector<uint8_t> targetDeviceIds;
  std::atomic<bool> cancelRequested{false};

 private:
  class Report;
  bool StartWorker(int code);
  void StartFromButton(int code, bool upload);
  // The Connection Setting dialog; on OK it has set newDeviceId and
  // newDevicePassword and the link to that reader is open.
  bool RunConnectionSetting();
  void CollectSelectedUsers();
  void ConnectMailbox();

  CRecordStore& store;
  CCommunication& connection;
  CDialogWorker worker;
  std::shared_ptr<DeviceWorkerMailbox> mailbox = std::make_shared<DeviceWorkerMailbox>();
  std::shared_ptr<TransferJob> job;
  bool workerRunning = false;
};
