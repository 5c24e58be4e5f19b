// The main window's "Upload/Download" button opens the transfer dialog.
#include <gtest/gtest.h>

#include <typeinfo>

#include "app/app_shell.h"
#include "app/veyra_control_dlg.h"
#include "app/veyra_process.h"
#include "support/recording_message_boxes.h"
#include "support/temp_home.h"
#include "support/test_dialog_host.h"
#include "ui/preferences/password_dlg.h"
#include "ui/transfer/up_download_dlg.h"

namespace {

// Passes the password gate, presses "Upload/Download" in the main window and
// remembers which window that opened.
class UpDownloadShell : public IAppShell {
 public:
  int RunModal(CDialog& dialog) override {
    if (dynamic_cast<CPasswordDlg*>(&dialog)) return IDOK_RESULT;
    auto* mainWindow = dynamic_cast<CVeyraControlDlg*>(&dialog);
    if (!mainWindow) return IDCANCEL_RESULT;
    TestDialogHost host(dialog);
    host.childHandler = [this](CDialog& child) {
      opened = &typeid(child);
      return IDCANCEL_RESULT;
    };
    host.Open();
    mainWindow->OnUpDownload();
    return IDCANCEL_RESULT;
  }
  const std::type_info* opened = nullptr;
};

TEST(UpDownloadButton, OpensTheTransferDialog) {
  ScopedTempHome home;
  RecordingMessageBoxes boxes;
  UpDownloadShell shell;
  CVeyraProcess process;
  process.app.InitInstance(shell);
  ASSERT_NE(shell.opened, nullptr);
  EXPECT_EQ(*shell.opened, typeid(CUpDownloadDlg));
  EXPECT_TRUE(boxes.Messages().empty());
}

}  // namespace
