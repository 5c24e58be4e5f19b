#pragma once
// The All Employee Manage window: the user list on the left; the user form
// and the photo panel with their buttons on the right; Close below.
#include <QString>
#include <functional>
#include <vector>

#include "qt/field_labels.h"
#include "qt/qt_dialog_view.h"
#include "ui/directory/all_emp_manage_dlg.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class PhotoWndWidget;
class QtReportCtrlWidget;

// The file types as a QFileDialog filter: "Label (p1 p2);;Label (p)".
QString QtFileDialogFilter(const std::vector<FileTypeFilter>& filters);

class AllEmpManageDlgView : public QtDialogView {
 public:
  AllEmpManageDlgView(CAllEmpManageDlg& logicRef, QWidget* parent);
  ~AllEmpManageDlgView() override;

  void DataToControls() override;
  void ControlsToData() override;

 private:
  QPushButton* AddButton(const char* name, std::function<void()> action);
  bool ChoosePhotoFile(const std::vector<FileTypeFilter>& filters, std::u16string& path);

  CAllEmpManageDlg& dialog;
  FieldLabels fieldLabels;
  QtReportCtrlWidget* userList;
  QGroupBox *formGroup, *photoGroup;
  QLabel *userIdLabel, *nameLabel;
  QLineEdit *userIdEdit, *nameEdit;
  QPushButton *registerButton, *deleteButton, *openButton, *deletePhotoButton, *closeButton;
  PhotoWndWidget* photo;
};
