// The main window's "Employee Manage" button opens the Employee Manage dialog.
#include <gtest/gtest.h>

#include <typeinfo>

#include "app/app_shell.h"
#include "app/veyra_control_dlg.h"
#include "app/veyra_process.h"
#include "support/recording_message_boxes.h"
#include "support/temp_home.h"
#include "support/test_dialog_host.h"
#include "ui/enrol/employee_manage_dlg.h"
#include "ui/preferences/password_dlg.h"

namespace {

// Lets the password through, then presses the button in the main window.
class EmployeeButtonShell : public IAppShell {
 public:
  int RunModal(CDialog& dialog) override {
    TestDialogHost host(dialog);
    host.Open();
    if (dynamic_cast<CPasswordDlg*>(&dialog)) return IDOK_RESULT;
    if (auto* main = dynamic_cast<CVeyraControlDlg*>(&dialog)) {
      host.childHandler = [this](CDialog& child) {
        opened = &typeid(child);
        return 0;
      };
      main->OnEmployeeManage();
    }
    return 0;
  }
  const std::type_info* opened = nullptr;
};

TEST(EmployeeManageButtonTest, OpensTheEmployeeManageDialog) {
  ScopedTempHome home;
  RecordingMessageBoxes boxes;
  EmployeeButtonShell shell;
  CVeyraProcess process;
  process.app.InitInstance(shell);
  ASSERT_NE(shell.opened, nullptr);
  EXPECT_EQ(*shell.opened, typeid(CEmployeeManageDlg));
  EXPECT_TRUE(boxes.Messages().empty());
}

}  // namespace
