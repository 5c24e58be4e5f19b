#pragma once
// "Verify Device Password Dialog": asks for the password of a reader that
// refused the empty one and proves it on the open link before OK. The proof
// runs on the dialog's worker, so the window stays live while the reader is
// asked.
#include <cstdint>
#include <memory>
#include <string>

#include "protocol/reader_commands.h"
#include "ui/devices/device_worker.h"
#include "ui/dialog.h"
#include "ui/dialog_worker.h"

class CVerifyDevPassDlg : public CDialog {
 public:
  // `accepted` is the caller's device password; it is written only on OK.
  CVerifyDevPassDlg(CReaderCommands& reader, uint8_t (&accepted)[DEVICE_PASSWORD_SIZE]);
  // A check still running is waited for, after the window is gone: the caller
  // goes on using the link.
  ~CVerifyDevPassDlg() override;

  void OnInitDialog() override;
  void OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
  void OnCancel() override;
  void OnDestroy() override;
  void OnOK();

  bool WorkerRunning() const { return workerRunning; }

  std::u16string caption, prompt, okText, cancelText, deviceIdLabel;
  bool deviceIdVisible = false;  // the label and field are carried but hidden
  std::u16string deviceIdText;
  std::u16string password;  // the masked field
  bool controlsEnabled = true;

 private:
  static constexpr size_t PASSWORD_BUFFER_SIZE = 64;

  CReaderCommands& reader;
  uint8_t (&accepted)[DEVICE_PASSWORD_SIZE];
  CDialogWorker worker;
  std::shared_ptr<DeviceWorkerMailbox> mailbox = std::make_shared<DeviceWorkerMailbox>();
  uint8_t tried[PASSWORD_BUFFER_SIZE] = {};  // the password being checked
  bool workerRunning = false;
};
