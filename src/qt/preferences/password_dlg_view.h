#pragma once
// The window of the password gate: a label, a masked edit box, OK and Cancel.
#include "qt/field_labels.h"
#include "qt/qt_dialog_view.h"
#include "ui/preferences/password_dlg.h"

class QLabel;
class QLineEdit;
class QPushButton;

class PasswordDlgView : public QtDialogView {
 public:
  PasswordDlgView(CPasswordDlg& logicRef, QWidget* parent);

  void DataToControls() override;
  void ControlsToData() override;

 private:
  CPasswordDlg& dialog;
  FieldLabels fieldLabels;
  QLabel* passwordLabel;
  QLineEdit* passwordEdit;
  QPushButton* okButton;
  QPushButton* cancelButton;
};
