#pragma once
// "Connection Setting Dialog": opens the link to a reader that is not
// registered, makes sure it answers and is the reader named, settles its
// device password and hands id and password to its owner. The reader is
// talked to on the dialog's worker; only the password prompt runs here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/communication.h"
#include "store/record_store.h"
#include "ui/devices/device_worker.h"
#include "ui/dialog.h"
#include "ui/dialog_worker.h"
#include "ui/transfer/new_reader_link.h"

class CUploadSettingDlg : public CDialog {
 public:
  // On OK `newDeviceId` and `newDevicePassword` (the owner's) are set and
  // the link to the reader is open.
  CUploadSettingDlg(CRecordStore& store, CCommunication& connection, int& newDeviceId,
                    uint8_t (&newDevicePassword)[DEVICE_PASSWORD_SIZE]);
  ~CUploadSettingDlg() override;

  void OnInitDialog() override;
  void OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
  void OnOK();
  void OnCancel() override;  // waits for a check in progress
  void OnDestroy() override;

  bool WorkerRunning() const { return workerRunning; }

  std::u16string caption, deviceIdLabel, communicationModeLabel, comPortLabel, baudRateLabel, okText, cancelText;
  std::vector<std::u16string> linkModes, comPorts, baudRates;
  std::u16string deviceIdText;
  int linkMode = 0, comPort = 0, baudRate = 0;
  bool controlsEnabled = true;

  uint8_t password[DEVICE_PASSWORD_SIZE]{};

 private:
  struct Check {
    int step = 0;
    int linkMode = 0, port = 0, baudIndex = 0;
    uint8_t id = 0;
    NewReaderProbe probe;
    bool hasId = false;
  };
  void StartCheck(int step);
  void OnCheckDone(int step);
  void ConnectMailbox();

  CRecordStore& store;
  CCommunication& connection;
  int& newDeviceId;
  uint8_t (&newDevicePassword)[DEVICE_PASSWORD_SIZE];
  CDialogWorker worker;
  std::shared_ptr<DeviceWorkerMailbox> mailbox = std::make_shared<DeviceWorkerMailbox>();
  std::shared_ptr<Check> check;
  bool workerRunning = false;
};
