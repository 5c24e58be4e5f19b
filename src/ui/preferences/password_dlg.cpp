#include "ui/preferences/password_dlg.h"

#include "platform/paths.h"
#include "platform/resource_strings.h"
#include "ui/preferences/password_field.h"
#include "ui/preferences/preferences_texts.h"

CPasswordDlg::CPasswordDlg(CDataBase& databaseRef, SettingsBlock& settingsRef, OpticalMediaCheck mediaCheck)
    : database(databaseRef), settings(settingsRef), isOnOpticalMedia(std::move(mediaCheck)) {}

void CPasswordDlg::OnInitDialog() {
  database.Load(&settings);  // a file that cannot be read puts the default password in force
  caption = LoadResString(IDS_PASSWORD_VERIFY);
  okText = LoadResString(IDS_OK);
  cancelText = LoadResString(IDS_CANCEL);
  passwordLabel = LoadResString(IDS_PASSWORD_LABEL);
  if (isOnOpticalMedia && isOnOpticalMedia(ExecutablePath())) {
    MessageBox(LoadResString(IDS_NOT_ON_CD_DRIVE));
    EndDialog(IDCANCEL_RESULT);
  }
}

void CPasswordDlg::OnOK() {
  ControlsToData();
  // Text too long for the field can never have been stored, so it is simply wrong.
  char typed[SETTINGS_PASSWORD_SIZE];
  if (ToPasswordField(password, typed) && PasswordFieldsMatch(typed, settings.password)) {
    EndDialog(IDOK_RESULT);
    return;
  }
  MessageBox(LoadResString(IDS_PASSWORD_NOT_CORRECT));
  selectPassword = true;
  DataToControls();
}
