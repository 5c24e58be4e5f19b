/*
 * Carries out the directory dialog's actions on the record store. Register checks the form and
 * writes the name and any opened photo file. Delete removes the ticked users, and a click loads
 * the row's user into the form and photo panel. After each change the list is rebuilt from the
 * store, and each action passes data between controls and members through the host around its
 * work.
 */
#include "ui/directory/all_emp_manage_dlg.h"

#include <string>

#include "platform/resource_strings.h"
#include "ui/directory/directory_texts.h"
#include "ui/storable_text.h"
#include "ui/enrol/directory_photo.h"
#include "ui/user_id_text.h"

CAllEmpManageDlg::CAllEmpManageDlg(CRecordStore& storeRef) : store(storeRef) {
  // Photo panel errors go through this dialog's message box, which shows nothing while no host is
  // attached.
  photo.SetMessageSink([this](const std::u16string& text) { MessageBox(text); });
}

void CAllEmpManageDlg::OnInitDialog() {
  texts.caption = LoadResString(IDS_DIRECTORY_CAPTION);
  texts.formGroup = LoadResString(IDS_USER_ENROLL_GROUP);
  texts.userId = LoadResString(IDS_USER_ID_LABEL);
  texts.name = LoadResString(IDS_NAME);
  texts.registerUser = LoadResString(IDS_REGISTER);
  texts.deleteUsers = texts.deletePhoto = LoadResString(IDS_DELETE);
  texts.photoGroup = LoadResString(IDS_PHOTO_GROUP);
  texts.openPhoto = LoadResString(IDS_OPEN);
  texts.close = LoadResString(IDS_CLOSE);

  while (userList.GetColumnCount() > 0) userList.DeleteColumn(0);
  userList.InsertColumn(DIRECTORY_COL_NO, u"No", REPORT_ALIGN_CENTER, 60);
  userList.InsertColumn(DIRECTORY_COL_USER_ID, LoadResString(IDS_USER_ID_COLUMN_HEADING), REPORT_ALIGN_CENTER,
                        110);
  userList.InsertColumn(DIRECTORY_COL_NAME, LoadResString(IDS_NAME), REPORT_ALIGN_CENTER, 160);
  userList.SetColumnKind(DIRECTORY_COL_NO, REPORT_KIND_DECIMAL);
  userList.SetColumnKind(DIRECTORY_COL_USER_ID, REPORT_KIND_DECIMAL);
  userList.SetColumnKind(DIRECTORY_COL_NAME, REPORT_KIND_TEXT);
  userList.SetExtendedStyle({.gridLines = true, .checkBoxes = true});
  RefreshList();
}

// "No" is the row's place on screen (1, 2, 3 after the sort), as in every
// other user list, not the store's iteration index.
void CAllEmpManageDlg::RefreshList() {
  userList.DeleteAllItems();
  UserRecord header{};
  for (bool more = store.FirstUser(header); more; more = store.NextUser(header)) {
    const int row = userList.InsertItem(userList.GetItemCount(), std::u16string());  // numbered by the sort
    // A failed insert ends the walk, and the list keeps the rows added so far.
    if (row < 0) break;
    userList.SetItemText(row, DIRECTORY_COL_USER_ID, header.userId);
    userList.SetItemText(row, DIRECTORY_COL_NAME, std::u16string(NameFieldText(header.name)));
  }
  userList.Sort(DIRECTORY_COL_USER_ID, true);
  DataToControls();
}

void CAllEmpManageDlg::OnRegister() {
  ControlsToData();
  // The checks stop at the first failure, so a failed Register shows exactly one message.
  if (!IsValidUserIdText(userIdText)) {
    MessageBox(LoadResString(IDS_BAD_USER_ID));
    return;
  }
  if (nameText.empty()) {
    MessageBox(LoadResString(IDS_INPUT_NAME));
    return;
  }
  if (!NameStorable(nameText)) {
    MessageBox(LoadResString(IDS_NAME_NOT_STORABLE));
    return;
  }
  // Length is counted in UTF-16 units: a 20-unit name passes and a 21-unit name fails.
  if (nameText.size() > MAX_USER_NAME_LENGTH) {
    MessageBox(LoadResString(IDS_NAME_TOO_LONG));
    return;
  }
  const uint32_t userId = TextToNumber(userIdText);
  if (store.UserExists(userId) && !AskYesNo(LoadResString(IDS_OVERWRITE_USER))) return;
  if (store.PutUserName(userId, nameText) != STORE_OK) {
    MessageBox(LoadResString(IDS_DATABASE_ERROR));
    return;
  }
  // A picture that came from the store has no path and is not written again.
  if (photo.HasPicture() && !photo.PicturePath().empty() && !StoreFilePhoto(userId)) return;
  // A photo write that fails returns before this, after its message, with the name already stored.
  RefreshList();
}

bool CAllEmpManageDlg::StoreFilePhoto(uint32_t userId) {
  const uint8_t* bytes = nullptr;
  size_t length = 0;
  if (!photo.PhotoBytesForFile(bytes, length)) {
    MessageBox(TEXT_CONVERT_JPG_ERROR);
    return false;
  }
  if (store.PutUserPhoto(userId, bytes, length) != STORE_OK) {
    MessageBox(LoadResString(IDS_DATABASE_ERROR));
    return false;
  }
  return true;
}

void CAllEmpManageDlg::OnDeleteUsers() {
  std::vector<int> ticked;
  for (int row = 0; row < userList.GetItemCount(); ++row)
    if (userList.GetCheck(row)) ticked.push_back(row);
  // An empty list does nothing. With rows but none ticked, nothing is asked or deleted and the
  // list is still refreshed.
  if (ticked.empty() && userList.GetItemCount() == 0) return;
  if (!ticked.empty() && !AskYesNo(LoadResString(IDS_DELETE_USER))) return;
  // The list is not rebuilt until the loop ends, so row indexes stay valid. A failure stops at
  // that user, keeps the earlier deletions and skips the refresh.
  for (int row : ticked) {
    if (store.DeleteUserRecord(RowUserId(row)) != STORE_OK) {
      MessageBox(LoadResString(IDS_DELETE_USER_FAILED));
      return;
    }
  }
  RefreshList();
}

void CAllEmpManageDlg::OnShowUser() {
  const int row = LastSelectedRow();
  if (row < 0) return;
  userIdText = userList.GetItemText(row, DIRECTORY_COL_USER_ID);
  nameText = userList.GetItemText(row, DIRECTORY_COL_NAME);
  // A user the store cannot read counts as one without a photo.
  UserRecord header{};
  // ShowDirectoryPhoto clears the panel for a user without a photo and leaves the old picture when
  // the photo cannot be read.
  if (store.GetUser(RowUserId(row), header) == STORE_OK)
    ShowDirectoryPhoto(store, header, photo);
  else
    photo.Clear();
  DataToControls();
}

int CAllEmpManageDlg::LastSelectedRow() const {
  const std::vector<int> selected = userList.GetSelectedRows();
  return selected.empty() ? -1 : selected.back();
}

uint32_t CAllEmpManageDlg::RowUserId(int row) const {
  // The id comes from the row's text, so it is the id the operator sees on that row.
  return TextToNumber(userList.GetItemText(row, DIRECTORY_COL_USER_ID));
}
