#pragma once
// "Setting": changes the operator password and the interface language, and
// writes each change to the settings file at once.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/settings_file.h"
#include "ui/dialog.h"

// Makes the module of a language byte the active one; false (after its own
// message) when it cannot be loaded.
using ResourceModuleLoader = std::function<bool(uint8_t language)>;

class CSettingDlg : public CDialog {
 public:
  CSettingDlg(CDataBase& database, SettingsBlock& settings, ResourceModuleLoader loadModule);

  void OnInitDialog() override;
  void OnSetPassword();
  void OnSetLanguage();
  void OnExit() { EndDialog(0); }

  // Texts of the active language.
  std::u16string caption, passwordGroup, passwordLabel, confirmLabel, setText;
  std::u16string languageGroup, languageLabel, exitText;
  // The masked edit boxes.
  std::u16string newPassword, confirmPassword;
  // The language list: an entry's index is its language byte; -1 = none selected.
  std::vector<std::u16string> languages;
  int languageSelection = -1;

 private:
  void ApplyTexts();

  CDataBase& database;
  SettingsBlock& settings;
  ResourceModuleLoader loadModule;
};
