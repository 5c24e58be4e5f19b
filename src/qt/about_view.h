/*
 * Qt view of the About dialog; it shows the logic's data and writes nothing back.
 */
#pragma once
#include "qt/qt_dialog_view.h"

class CAboutDlg;
class QLabel;

class AboutView : public QtDialogView {
  Q_OBJECT
 public:
  AboutView(CAboutDlg& logic, QWidget* parent);
  void DataToControls() override;
  void ControlsToData() override {}

 private:
  CAboutDlg& dialog;
  QLabel* text;
};
