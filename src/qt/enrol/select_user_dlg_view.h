#pragma once
// The User Selection window: the found users on the left; the photo, the
// user's fields and the search conditions on the right; Select and Cancel.
#include "qt/enrol/user_fields_panel.h"
#include "qt/field_labels.h"
#include "qt/qt_dialog_view.h"
#include "ui/enrol/select_user_dlg.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QtReportCtrlWidget;

class SelectUserDlgView : public QtDialogView {
 public:
  SelectUserDlgView(CSelectUserDlg& logicRef, QWidget* parent);

  void DataToControls() override;
  void ControlsToData() override;

 private:
  CSelectUserDlg& dialog;
  QtReportCtrlWidget* userList;
  QGroupBox *searchGroup, *userIdGroup, *nameGroup;
  FieldLabels fieldLabels;
  UserFieldsPanel userFields;
  QLabel *fromLabel, *toLabel, *conditionLabel;
  QLineEdit *from, *to, *condition;
  QPushButton *search, *select, *cancel;
};
