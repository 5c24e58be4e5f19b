#pragma once
// The Device Name Input window: the connected reader's id (read-only), the
// prompt and the name field, OK and Cancel.
#include "qt/field_labels.h"
#include "qt/qt_dialog_view.h"
#include "ui/devices/input_dev_name_dlg.h"

class QLabel;
class QLineEdit;
class QPushButton;

class InputDevNameDlgView : public QtDialogView {
 public:
  InputDevNameDlgView(CInputDevNameDlg& logicRef, QWidget* parent);

  void DataToControls() override;
  void ControlsToData() override;

 private:
  CInputDevNameDlg& dialog;
  FieldLabels fieldLabels;
  QLabel* idLabel;
  QLineEdit* idEdit;
  QLabel* promptLabel;
  QLineEdit* nameEdit;
  QPushButton* okButton;
  QPushButton* cancelButton;
};
