#pragma once
// The Connection Setting window: device id, link mode, port and rate, OK and
// Cancel. While the dialog checks the reader the fields are disabled and the
// cursor is busy.
#include "qt/field_labels.h"
#include "qt/qt_dialog_view.h"
#include "ui/transfer/upload_setting_dlg.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class UploadSettingDlgView : public QtDialogView {
 public:
  UploadSettingDlgView(CUploadSettingDlg& logicRef, QWidget* parent);
  ~UploadSettingDlgView() override;

  void DataToControls() override;
  void ControlsToData() override;

 private:
  CUploadSettingDlg& dialog;
  FieldLabels labels;
  QLabel *idLabel, *modeLabel, *portLabel, *rateLabel;
  QLineEdit* deviceId;
  QComboBox *linkMode, *comPort, *baudRate;
  QPushButton *okButton, *cancelButton;
};
