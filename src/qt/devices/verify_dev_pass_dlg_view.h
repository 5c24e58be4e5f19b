#pragma once
// The Verify Device Password window: the prompt, a masked edit box, OK and
// Cancel; the Device ID label and field are carried but hidden.
#include "qt/field_labels.h"
#include "qt/qt_dialog_view.h"
#include "ui/devices/verify_dev_pass_dlg.h"

class QLabel;
class QLineEdit;
class QPushButton;

class VerifyDevPassDlgView : public QtDialogView {
 public:
  VerifyDevPassDlgView(CVerifyDevPassDlg& logicRef, QWidget* parent);

  void DataToControls() override;
  void ControlsToData() override;

 private:
  CVerifyDevPassDlg& dialog;
  FieldLabels fieldLabels;
  QLabel* promptLabel;
  QLineEdit* passwordEdit;
  QLabel* deviceIdLabel;
  QLineEdit* deviceIdEdit;
  QPushButton* okButton;
  QPushButton* cancelButton;
};
