#pragma once
// The main window: device list, management buttons, the scan button, menus.
#include "qt/qt_dialog_view.h"

class CVeyraControlDlg;
class QAction;
class QGroupBox;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableWidget;

class MainWindowView : public QtDialogView {
  Q_OBJECT
 public:
  MainWindowView(CVeyraControlDlg& logic, QWidget* parent);
  // Keeps the window's size and position for the next start.
  ~MainWindowView() override;

  void DataToControls() override;
  void ControlsToData() override {}

  // For tests and the screenshot script.
  QTableWidget* DeviceList() const { return deviceList; }
  QPushButton* ScanButton() const { return scanButton; }
  QPushButton* DeviceManageButton() const { return deviceManageButton; }
  QAction* SettingAction() const { return settingAction; }

 private:
  void FitColumns();

  CVeyraControlDlg& dialog;
  QMenuBar* menuBar;
  QMenu* fileMenu;
  QAction* settingAction;
  QAction* exitAction;
  QAction* aboutAction;
  QGroupBox* listGroup;
  QTableWidget* deviceList;
  QPushButton* allEmployeeButton;
  QPushButton* deviceManageButton;
  QPushButton* employeeManageButton;
  QPushButton* upDownloadButton;
  QPushButton* scanButton;
  QPushButton* exitButton;
};
