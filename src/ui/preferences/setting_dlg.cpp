/*
 * Lets the operator change the password and the language. Each handler reads the controls, checks
 * the input, writes the shared settings block and saves it through the database. ApplyTexts
 * reloads every caption, so the dialog switches language without reopening.
 */
#include "ui/preferences/setting_dlg.h"


#include "platform/resource_strings.h"
#include "ui/storable_text.h"
#include "ui/preferences/password_field.h"
#include "ui/preferences/preferences_texts.h"

CSettingDlg::CSettingDlg(CDataBase& databaseRef, SettingsBlock& settingsRef, ResourceModuleLoader loader)
    : database(databaseRef), settings(settingsRef), loadModule(std::move(loader)) {}

void CSettingDlg::ApplyTexts() {
  caption = LoadResString(IDS_SETTING_CAPTION);
  passwordGroup = LoadResString(IDS_PASSWORD_SETTING);
  passwordLabel = LoadResString(IDS_PASSWORD);
  confirmLabel = LoadResString(IDS_CONFIRM_PASSWORD);
  setText = LoadResString(IDS_SET);
  languageGroup = LoadResString(IDS_LANGUAGE_SETTING);
  languageLabel = LoadResString(IDS_LANGUAGE);
  exitText = LoadResString(IDS_EXIT);
  languages = {LoadResString(IDS_LANGUAGE_FIRST), LoadResString(IDS_LANGUAGE_SECOND)};
}

void CSettingDlg::OnInitDialog() {
  ApplyTexts();
  int language = settings.language;
  // A stored byte outside the list, such as 2 with two entries, shows no selection rather than a
  // wrong one.
  languageSelection = language < static_cast<int>(languages.size()) ? language : -1;
}

void CSettingDlg::OnSetPassword() {
  ControlsToData();
  if (newPassword != confirmPassword) {
    MessageBox(LoadResString(IDS_PASSWORDS_DIFFER));
    return;
  }
  if (!PasswordStorable(newPassword)) {
    MessageBox(LoadResString(IDS_PASSWORD_NOT_STORABLE), MB_ICON_WARNING);
    return;
  }
  // The earlier check has already ruled out NUL and text outside the code page, so false here
  // means more than 63 bytes, and the field is left as it was.
  if (!ToPasswordField(newPassword, settings.password)) {
    MessageBox(LoadResString(IDS_PASSWORD_TOO_LONG), MB_ICON_WARNING);
    return;
  }
  if (!database.Save(&settings)) {
    // The block keeps the new password; it only matters at the next start.
    MessageBox(LoadResString(IDS_FILE_IO_ERROR));
    return;
  }
  MessageBox(LoadResString(IDS_PASSWORD_SET));
  EndDialog(0);
}

void CSettingDlg::OnSetLanguage() {
  ControlsToData();
  if (languageSelection < 0) {
    MessageBox(LoadResString(IDS_SELECT_LANGUAGE));
    return;
  }
  settings.language = static_cast<uint8_t>(languageSelection);
  // The loader has told the operator why; the old module stays active and the
  // file keeps the old language.
  if (!loadModule || !loadModule(settings.language)) return;
  // Saved only after the module has loaded; ApplyTexts then reloads the captions from the new
  // module, and the list selection is cleared.
  database.Save(&settings);
  ApplyTexts();
  languageSelection = -1;
  DataToControls();
  MessageBox(LoadResString(IDS_LANGUAGE_SET));
}
