#pragma once
// "Verify Device Password Dialog": asks for the password of a reader that
// refused the empty one and proves it on the open link before OK.
#include <cstdint>
#include <string>

#include "protocol/reader_commands.h"
#include "ui/dialog.h"

class CVerifyDevPassDlg : public CDialog {
 public:
  // `accepted` is the caller's device password; it is written only on OK.
  CVerifyDevPassDlg(CReaderCommands& reader, uint8_t (&accepted)[DEVICE_PASSWORD_SIZE]);

  void OnInitDialog() override;
  void OnOK();

  std::u16string caption, prompt, okText, cancelText, deviceIdLabel;
  bool deviceIdVisible = false;  // the label and field are carried but hidden
  std::u16string deviceIdText;
  std::u16string password;  // the masked field

 private:
  CReaderCommands& reader;
  uint8_t (&accepted)[DEVICE_PASSWORD_SIZE];
};
