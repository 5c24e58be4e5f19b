#pragma once
// The Setting window: a password group with two masked edit boxes, a language
// group with a drop-down list, each with its Set button, and Exit.
#include "qt/field_labels.h"
#include "qt/qt_dialog_view.h"
#include "ui/preferences/setting_dlg.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SettingDlgView : public QtDialogView {
 public:
  SettingDlgView(CSettingDlg& logicRef, QWidget* parent);

  void DataToControls() override;
  void ControlsToData() override;

 private:
  CSettingDlg& dialog;
  FieldLabels fieldLabels;
  QGroupBox* passwordGroup;
  QLabel* passwordLabel;
  QLineEdit* newPasswordEdit;
  QLabel* confirmLabel;
  QLineEdit* confirmPasswordEdit;
  QPushButton* setPasswordButton;
  QGroupBox* languageGroup;
  QLabel* languageLabel;
  QComboBox* languageList;
  QPushButton* setLanguageButton;
  QPushButton* exitButton;
};
