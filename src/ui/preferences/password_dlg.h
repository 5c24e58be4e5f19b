#pragma once
// "Password Verify": the operator password gate shown once at start, before
// the main window. Ends with OK only for the stored password.
#include <functional>
#include <string>

#include "platform/install_media.h"
#include "store/settings_file.h"
#include "ui/dialog.h"

// Whether a path lies on CD/DVD media; tests pass their own answer.
using OpticalMediaCheck = std::function<bool(const std::string& path)>;

class CPasswordDlg : public CDialog {
 public:
  CPasswordDlg(CDataBase& database, SettingsBlock& settings, OpticalMediaCheck isOnOpticalMedia = IsOnOpticalMedia);

  void OnInitDialog() override;
  void OnOK();

  // Texts of the active language.
  std::u16string caption, passwordLabel, okText, cancelText;
  // The masked edit box.
  std::u16string password;
  // After a wrong password the box's text is selected, so typing replaces it.
  bool selectPassword = false;

 private:
  CDataBase& database;
  SettingsBlock& settings;
  OpticalMediaCheck isOnOpticalMedia;
};
