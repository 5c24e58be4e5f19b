/*
 * Maps a dialog's logic object to the Qt view that shows it. Each Try instantiation tests the
 * logic's dynamic type with dynamic_cast and builds its view on a match. CreateDialogView tries
 * them in table order and returns the first view made, or null when none matches.
 */
#include "qt/view_registry.h"

#include "app/about_dlg.h"
#include "app/veyra_control_dlg.h"
#include "qt/about_view.h"
#include "qt/devices/device_manage_dlg_view.h"
#include "qt/devices/input_dev_name_dlg_view.h"
#include "qt/devices/verify_dev_pass_dlg_view.h"
#include "qt/directory/all_emp_manage_dlg_view.h"
#include "qt/enrol/employee_manage_dlg_view.h"
#include "qt/enrol/enroll_dlg_view.h"
#include "qt/enrol/select_user_dlg_view.h"
#include "qt/main_window_view.h"
#include "qt/preferences/password_dlg_view.h"
#include "qt/preferences/setting_dlg_view.h"
#include "qt/qt_dialog_view.h"
#include "qt/transfer/up_download_dlg_view.h"
#include "qt/transfer/upload_setting_dlg_view.h"

namespace {

// Yields null unless logic is a Logic or derives from it, so a derived logic class also matches
// its base's entry.
template <typename Logic, typename View>
std::unique_ptr<QtDialogView> Try(CDialog& logic, QWidget* parent) {
  if (auto* typed = dynamic_cast<Logic*>(&logic)) return std::make_unique<View>(*typed, parent);
  return nullptr;
}

}  // namespace

std::unique_ptr<QtDialogView> CreateDialogView(CDialog& logic, QWidget* parent) {
  using Factory = std::unique_ptr<QtDialogView> (*)(CDialog&, QWidget*);
  // The table is built once. Order decides between entries: a logic object matching two of them
  // gets the view of the earlier one.
  static const Factory factories[] = {
      Try<CVeyraControlDlg, MainWindowView>,
      Try<CAboutDlg, AboutView>,
      Try<CPasswordDlg, PasswordDlgView>,
      Try<CSettingDlg, SettingDlgView>,
      Try<CDeviceManageDlg, DeviceManageDlgView>,
      Try<CVerifyDevPassDlg, VerifyDevPassDlgView>,
      Try<CInputDevNameDlg, InputDevNameDlgView>,
      Try<CAllEmpManageDlg, AllEmpManageDlgView>,
      Try<CEmployeeManageDlg, EmployeeManageDlgView>,
      Try<CEnrollDlg, EnrollDlgView>,
      Try<CSelectUserDlg, SelectUserDlgView>,
      Try<CUpDownloadDlg, UpDownloadDlgView>,
      Try<CUploadSettingDlg, UploadSettingDlgView>,
  };
  for (Factory factory : factories)
    if (auto view = factory(logic, parent)) return view;
  // No entry matched, so the caller gets no view.
  return nullptr;
}
