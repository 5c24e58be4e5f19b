#pragma once
// "Device Name Input Dialog": the name under which a reader just connected
// will be registered.
#include <string>

#include "store/record_store.h"
#include "ui/dialog.h"

class CInputDevNameDlg : public CDialog {
 public:
  // `newDeviceName` is the caller's; it is set only on OK.
  CInputDevNameDlg(CRecordStore& store, int deviceId, std::u16string& newDeviceName);

  void OnInitDialog() override;
  void OnOK();

  std::u16string caption, idLabel, prompt, okText, cancelText;
  std::u16string deviceIdText;  // read-only
  std::u16string name;

 private:
  CRecordStore& store;
  int deviceId;
  std::u16string& newDeviceName;
};
