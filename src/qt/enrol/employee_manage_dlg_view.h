#pragma once
// The Employee Manage window: the user list on the left; the photo, the
// user's fields and the device and enrolment controls on the right.
#include <functional>
#include <memory>

#include "qt/enrol/user_fields_panel.h"
#include "qt/field_labels.h"
#include "qt/qt_dialog_view.h"
#include "ui/enrol/employee_manage_dlg.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QtReportCtrlWidget;

class EmployeeManageDlgView : public QtDialogView {
 public:
  EmployeeManageDlgView(CEmployeeManageDlg& logicRef, QWidget* parent);
  ~EmployeeManageDlgView() override;

  void DataToControls() override;
  void ControlsToData() override;

 private:
  QPushButton* AddButton(const char* name, std::function<void()> action);

  CEmployeeManageDlg& dialog;
  QGroupBox *listGroup, *managementGroup;
  QtReportCtrlWidget* userList;
  FieldLabels fieldLabels;
  UserFieldsPanel userFields;
  QLabel* deviceLabel;
  QComboBox* device;
  QCheckBox* update;
  QPushButton *enroll, *selectUser, *remove, *removeAll, *close;
};
