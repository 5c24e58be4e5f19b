// The main window's "All Employee Manage" button opens the user directory on
// the process's record store.
#include <gtest/gtest.h>

#include "app/app_shell.h"
#include "app/veyra_control_dlg.h"
#include "app/veyra_process.h"
#include "support/recording_message_boxes.h"
#include "support/temp_home.h"
#include "support/test_dialog_host.h"
#include "ui/directory/all_emp_manage_dlg.h"
#include "ui/preferences/password_dlg.h"

namespace {

class AllEmployeeShell : public IAppShell {
 public:
  int RunModal(CDialog& dialog) override {
    if (dynamic_cast<CPasswordDlg*>(&dialog)) return IDOK_RESULT;
    auto* mainWindow = dynamic_cast<CVeyraControlDlg*>(&dialog);
    if (!mainWindow) return 0;
    TestDialogHost host(dialog);
    host.Open();
    host.childHandler = [this](CDialog& child) {
      directory = dynamic_cast<CAllEmpManageDlg*>(&child);
      if (directory) {
        TestDialogHost childHost(child);
        childHost.Open();
        rows = directory->userList.GetItemCount();
      }
      return 0;
    };
    mainWindow->OnAllEmployeeManage();
    return 0;
  }
  CAllEmpManageDlg* directory = nullptr;
  int rows = -1;
};

TEST(AllEmployeeButton, OpensTheDirectoryOfTheProcessStore) {
  ScopedTempHome home;
  RecordingMessageBoxes boxes;
  CVeyraProcess process;
  AllEmployeeShell shell;
  process.app.InitInstance(shell);
  // The dialog is gone once the button's handler returned; it was there.
  EXPECT_NE(shell.directory, nullptr);
  EXPECT_EQ(shell.rows, 0);
  EXPECT_TRUE(boxes.Messages().empty());
}

}  // namespace
