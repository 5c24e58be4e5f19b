// The photo buttons of All Employee Manage.
#include "platform/resource_strings.h"
#include "ui/directory/all_emp_manage_dlg.h"
#include "ui/directory/directory_texts.h"

std::vector<FileTypeFilter> CAllEmpManageDlg::PhotoFileFilters() {
  return {{u"Data Files", {u"*.jpg", u"*.JPG", u"*.bmp", u"*.BMP"}}, {u"All Files", {u"*"}}};
}

// Nothing is stored until Register.
void CAllEmpManageDlg::OnOpenPhoto() {
  std::u16string path;
  if (!choosePhotoFile || !choosePhotoFile(PhotoFileFilters(), path) || path.empty()) return;
  photo.ShowFile(path);
  DataToControls();
}

// Acts on the selected row's user even when the panel shows an opened file.
// With no row selected only the panel is cleared; user 0 is a user like any
// other and has its photo deleted.
void CAllEmpManageDlg::OnDeletePhoto() {
  if (!photo.HasPicture()) return;
  const int row = LastSelectedRow();
  if (row >= 0) {
    if (!AskYesNo(LoadResString(IDS_REALLY_DELETE_PHOTO))) return;
    if (store.DeleteUserPhoto(RowUserId(row)) != STORE_OK) {
      MessageBox(LoadResString(IDS_DELETE_PHOTO_FAILED));
      return;
    }
  }
  photo.Clear();
  DataToControls();
}
