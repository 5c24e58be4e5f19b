#pragma once
// The Device Manage window: the device list, the link fields, the reader's
// operating settings and its counters side by side, the register and reader
// buttons below. The hidden Enter ISPMode button sits in the settings panel.
#include <functional>
#include <vector>

#include "qt/field_labels.h"
#include "qt/qt_dialog_view.h"
#include "ui/devices/device_manage_dlg.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QtReportCtrlWidget;

class DeviceManageDlgView : public QtDialogView {
 public:
  DeviceManageDlgView(CDeviceManageDlg& logicRef, QWidget* parent);
  // A worker that outlives the window must find no way back to it. The
  // window's size and position are kept for the next time.
  ~DeviceManageDlgView() override;

  void DataToControls() override;
  void ControlsToData() override;

 private:
  struct Label {
    QLabel* label;
    const std::u16string* text;
    QWidget* field;  // the field it names; null for a unit ("Second")
  };
  QLabel* AddLabel(const std::u16string& text, QWidget* field);
  QLineEdit* AddEdit(const char* name);
  QComboBox* AddList(const char* name);
  QPushButton* AddButton(const char* name, const std::u16string& text, std::function<void()> action);
  static void FillList(QComboBox* list, const std::vector<std::u16string>& entries, int selection);

  CDeviceManageDlg& dialog;
  std::vector<Label> labels;
  FieldLabels fieldLabels;
  std::vector<std::pair<QPushButton*, const std::u16string*>> buttons;
  std::vector<QWidget*> controlGroup;  // enabled and disabled as one
  QGroupBox *listGroup, *communicationGroup, *operationGroup, *informationGroup;
  QtReportCtrlWidget* deviceList;
  QLineEdit *deviceName, *deviceId, *password, *confirmPassword;
  QComboBox *linkMode, *comPort, *baudRate, *newBaudRate;
  QComboBox *wiegandMode, *identifyMode, *indicator;
  QLineEdit *fpTimeOut, *standbyTime, *lockDelay, *alarmTime;
  QSlider* securityLevel;
  QLabel* securityNumber;
  QLineEdit *userCount, *fpCount, *cardCount, *firmware;
  QPushButton* enterIsp;
};
