#pragma once
// "All Employee Manage": the PC's user directory (ids, names, photos). It
// works on the record store only, never on a reader, and everything runs on
// the UI thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/record_store.h"
#include "ui/dialog.h"
#include "ui/widgets/photo_wnd.h"
#include "ui/widgets/report_ctrl.h"

constexpr size_t MAX_USER_NAME_LENGTH = 20;  // UTF-16 units

enum DirectoryColumn { DIRECTORY_COL_NO, DIRECTORY_COL_USER_ID, DIRECTORY_COL_NAME };

// One entry of a file dialog's type list.
struct FileTypeFilter {
  std::u16string label;
  std::vector<std::u16string> patterns;
};

struct AllEmpManageTexts {
  std::u16string caption, formGroup, userId, name, registerUser, deleteUsers, photoGroup, openPhoto,
      deletePhoto, close;
};

class CAllEmpManageDlg : public CDialog {
 public:
  explicit CAllEmpManageDlg(CRecordStore& store);

  void OnInitDialog() override;

  void RefreshList();
  void OnRegister();
  void OnDeleteUsers();
  // A click in the list.
  void OnShowUser();
  void OnOpenPhoto();
  void OnDeletePhoto();
  void OnClose() { EndDialog(0); }

  // Photo files as the file dialog offers them. Linux names are
  // case-sensitive, so both cases of each ending are listed.
  static std::vector<FileTypeFilter> PhotoFileFilters();

  // Shows the file-open dialog; false when the operator cancels. Set by the
  // view (a test scripts it); without one Open photo does nothing.
  std::function<bool(const std::vector<FileTypeFilter>& filters, std::u16string& path)> choosePhotoFile;

  AllEmpManageTexts texts;
  std::u16string userIdText, nameText;
  CReportCtrl userList;
  CPhotoWnd photo;

 private:
  // The row whose user the form and the photo buttons act on: the last
  // selected one, -1 when none is.
  int LastSelectedRow() const;
  uint32_t RowUserId(int row) const;
  bool StoreFilePhoto(uint32_t userId);

  CRecordStore& store;
};
