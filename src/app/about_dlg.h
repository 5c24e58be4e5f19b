#pragma once
// The About box: product name, version and maker, and where the record files
// and the settings are kept (what a support call asks first).
#include <string>

#include "ui/dialog.h"

class CAboutDlg : public CDialog {
 public:
  void OnInitDialog() override;
  void OnOK() { EndDialog(IDOK_RESULT); }

  std::u16string caption;
  std::u16string productLine;
  std::u16string versionLine;
  std::u16string makerLine;
  std::u16string dataFolderLine;
  std::u16string settingsFolderLine;
};
