/*
 * Runs start-up as a fixed sequence: settings, language module, settings notice, single-instance
 * lock on the record folder, imaging, password gate, then the main window run modally. Each early
 * stop records its ending and returns false. ExitInstance shuts imaging down with the token that
 * Start returned.
 */
#include "app/veyra_control_app.h"

#include "app/about_dlg.h"
#include "app/app_shell.h"
#include "app/resource_module_loader.h"
#include "app/veyra_control_dlg.h"
#include "app/veyra_process.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "ui/devices/device_manage_dlg.h"
#include "ui/directory/all_emp_manage_dlg.h"
#include "ui/enrol/employee_manage_dlg.h"
#include "ui/preferences/password_dlg.h"
#include "ui/preferences/setting_dlg.h"
#include "ui/preferences/settings_notice.h"
#include "ui/transfer/up_download_dlg.h"

namespace {
constexpr uint32_t IDS_ALREADY_RUNNING = 278;
}

CVeyraControlApp::CVeyraControlApp(CVeyraProcess& processRef)
    : loadResourceModule([](uint8_t language) { return LoadResourceModule(language); }),
      process(processRef) {}

bool CVeyraControlApp::InitInstance(IAppShell& shell) {
  // Settings come first because the language byte the module loader needs is read from
  // settingsBlock.
  process.settings.Load(&process.settingsBlock);
  if (!loadResourceModule(process.settingsBlock.language)) {
    ending = Ending::NoLanguageModule;
    return false;
  }
  std::u16string settingsNotice = SettingsNotice(process.settings);
  if (!settingsNotice.empty()) ShowMessageBox(settingsNotice, u"Veyra Control", MB_ICON_WARNING);
  // A test can set recordDirectory. Otherwise the data folder is used, and the lock and the main
  // window both use this same folder.
  const std::u16string directory = recordDirectory.empty() ? FromUtf8(DataDirectory()) : recordDirectory;
  if (!instanceLock.Acquire(ToUtf8(directory))) {
    ShowMessageBox(LoadResString(IDS_ALREADY_RUNNING), u"Veyra Control", MB_ICON_WARNING);
    ending = Ending::SecondInstance;
    return false;
  }
  // Imaging starts only once the lock is held, so a second instance never starts it.
  imagingToken = imaging.Start();

  CPasswordDlg password(process.settings, process.settingsBlock);
  if (shell.RunModal(password) != IDOK_RESULT) {
    ending = Ending::PasswordRefused;
    return false;
  }

  ManagementDialogs dialogs;
  // The factories build each dialog on demand against the process's store, link and settings. The
  // setting dialog gets the same, possibly replaced, loader for language changes.
  dialogs.setting = [this]() -> std::unique_ptr<CDialog> {
    return std::make_unique<CSettingDlg>(process.settings, process.settingsBlock, loadResourceModule);
  };
  dialogs.deviceManage = [this]() -> std::unique_ptr<CDialog> {
    return std::make_unique<CDeviceManageDlg>(process.store, process.connection);
  };
  dialogs.allEmployeeManage = [this]() -> std::unique_ptr<CDialog> {
    return std::make_unique<CAllEmpManageDlg>(process.store);
  };
  dialogs.employeeManage = [this]() -> std::unique_ptr<CDialog> {
    return std::make_unique<CEmployeeManageDlg>(process.store, process.connection);
  };
  dialogs.upDownload = [this]() -> std::unique_ptr<CDialog> {
    return std::make_unique<CUpDownloadDlg>(process.store, process.connection);
  };
  dialogs.about = []() -> std::unique_ptr<CDialog> { return std::make_unique<CAboutDlg>(); };
  CVeyraControlDlg mainWindow(process.store, process.connection, directory, std::move(dialogs));
  // A restore can replace the settings file, so the block is reloaded from it.
  mainWindow.onSettingsRestored = [this] { process.settings.Load(&process.settingsBlock); };
  shell.RunModal(mainWindow);
  ending = Ending::MainWindowClosed;
  // False even after a normal close, since no message loop follows.
  return false;
}

int CVeyraControlApp::ExitInstance() {
  imaging.Shutdown(imagingToken);
  imagingToken = 0;
  return 0;
}
