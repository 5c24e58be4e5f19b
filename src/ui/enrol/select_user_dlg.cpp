/*
 * Lets the operator pick one user from the PC's user directory. A search by user id range and name
 * substring fills a three-column list. Selecting a row shows its id, its name and the directory
 * photo. Select writes the last selected row's user id to the owner's variable and closes the
 * dialog. OnInitDialog resets the range to 1 through 4294967295, clears the name condition and
 * runs a first search before any input.
 */
#include "ui/enrol/select_user_dlg.h"

#include "platform/resource_strings.h"
#include "ui/devices/device_texts.h"
#include "ui/devices/form_numbers.h"
#include "ui/enrol/directory_photo.h"
#include "ui/user_id_text.h"

namespace {

constexpr uint32_t IDS_USER_ID_COLUMN = 156;
constexpr uint32_t IDS_NAME = 157;
constexpr uint32_t IDS_INPUT_CORRECT_USER_ID = 216;
constexpr uint32_t IDS_USER_ID = 259;
constexpr uint32_t IDS_SEARCH_GROUP = 310;
constexpr uint32_t IDS_FROM = 311;
constexpr uint32_t IDS_TO = 312;
constexpr uint32_t IDS_NAME_GROUP = 313;
constexpr uint32_t IDS_SEARCH = 314;
constexpr uint32_t IDS_SELECT = 315;
constexpr uint32_t IDS_USER_NAME = 316;
constexpr uint32_t IDS_SELECTION_CAPTION = 320;
constexpr uint32_t IDS_USER_ID_GROUP = 321;

// Fixed English, never taken from a language module.
constexpr char16_t TEXT_SELECT_USER[] = u"Please select user";

}  // namespace

CSelectUserDlg::CSelectUserDlg(CRecordStore& storeRef, uint32_t& selectedUserId)
    : store(storeRef), ownerSelectedUserId(selectedUserId) {
  // The watcher stays registered for the dialog's whole lifetime; the destructor removes it.
  userList.AddObserver(&listWatcher);
}

CSelectUserDlg::~CSelectUserDlg() { userList.RemoveObserver(&listWatcher); }

void CSelectUserDlg::OnInitDialog() {
  fromText = u"1";
  // 4294967295 is the largest uint32_t, so the default range covers every user id except 0.
  toText = u"4294967295";
  nameCondition.clear();
  nameText.clear();
  userIdText.clear();
  photo.Clear();
  texts.caption = LoadResString(IDS_SELECTION_CAPTION);
  texts.name = LoadResString(IDS_NAME);
  texts.userId = LoadResString(IDS_USER_ID);
  texts.searchGroup = LoadResString(IDS_SEARCH_GROUP);
  texts.userIdGroup = LoadResString(IDS_USER_ID_GROUP);
  texts.from = LoadResString(IDS_FROM);
  texts.to = LoadResString(IDS_TO);
  texts.nameGroup = LoadResString(IDS_NAME_GROUP);
  texts.userName = LoadResString(IDS_USER_NAME);
  texts.search = LoadResString(IDS_SEARCH);
  texts.select = LoadResString(IDS_SELECT);
  texts.cancel = LoadResString(IDS_CANCEL_BUTTON);

  while (userList.GetColumnCount() > 0) userList.DeleteColumn(0);
  userList.InsertColumn(SELECT_COL_NO, u"No", REPORT_ALIGN_CENTER, 65);
  userList.InsertColumn(SELECT_COL_USER_ID, LoadResString(IDS_USER_ID_COLUMN), REPORT_ALIGN_CENTER, 100);
  userList.InsertColumn(SELECT_COL_NAME, texts.name, REPORT_ALIGN_CENTER, 130);
  userList.SetColumnKind(SELECT_COL_NO, REPORT_KIND_DECIMAL);
  userList.SetColumnKind(SELECT_COL_USER_ID, REPORT_KIND_DECIMAL);
  userList.SetColumnKind(SELECT_COL_NAME, REPORT_KIND_TEXT);
  userList.SetExtendedStyle({.gridLines = true, .checkBoxes = false});
  // Several rows may be selected; OnSelect and OnUserListItemChanged use only the last of them.
  userList.SetSingleSelection(false);
  DataToControls();
  // This first search skips CheckSearchFields; the defaults set above pass it.
  SearchUsers();
}

bool CSelectUserDlg::CheckSearchFields() {
  ControlsToData();
  if (!IsValidUserIdText(fromText) || !IsValidUserIdText(toText) ||
      TextToNumber(toText) < TextToNumber(fromText)) {
    MessageBox(LoadResString(IDS_INPUT_CORRECT_USER_ID));
    return false;
  }
  return true;
}

void CSelectUserDlg::SearchUsers() {
  ControlsToData();
  userList.DeleteAllItems();
  const uint32_t from = TextToNumber(fromText), to = TextToNumber(toText);
  UserRecord user{};
  // Walks the whole directory; the range and name filters are applied here, not by the store.
  for (bool more = store.FirstUser(user); more; more = store.NextUser(user)) {
    if (user.userId < from || user.userId > to) continue;
    const std::u16string_view name = NameFieldText(user.name);
    // An empty condition matches every name; otherwise the name must contain the condition exactly
    // as typed, case included.
    if (!nameCondition.empty() && name.find(nameCondition) == std::u16string_view::npos) continue;
    // The No cell is the count before the insert, so numbering starts at 0 and follows directory
    // order; the sort by user id afterwards reorders the rows.
    const int row = userList.InsertItem(userList.GetItemCount(), DecimalText(userList.GetItemCount()));
    userList.SetItemText(row, SELECT_COL_USER_ID, DecimalText(user.userId));
    userList.SetItemText(row, SELECT_COL_NAME, std::u16string(name));
  }
  userList.Sort(SELECT_COL_USER_ID, true);
}

void CSelectUserDlg::OnSearch() {
  if (CheckSearchFields()) SearchUsers();
}

void CSelectUserDlg::OnSelect() {
  const std::vector<int> selected = userList.GetSelectedRows();
  if (selected.empty()) {
    MessageBox(TEXT_SELECT_USER);
    return;
  }
  // The cell was written with DecimalText, so TextToNumber reads the same id back.
  ownerSelectedUserId = TextToNumber(userList.GetItemText(selected.back(), SELECT_COL_USER_ID));
  EndDialog(IDOK_RESULT);
}

void CSelectUserDlg::OnUserListItemChanged() {
  if (userList.GetItemCount() == 0) return;
  const std::vector<int> selected = userList.GetSelectedRows();
  if (selected.empty()) return;
  const int row = selected.back();
  const uint32_t userId = TextToNumber(userList.GetItemText(row, SELECT_COL_USER_ID));
  userIdText = userList.GetItemText(row, SELECT_COL_USER_ID);
  nameText = userList.GetItemText(row, SELECT_COL_NAME);
  // Fields are pushed before the store lookup, so the id and name show even when no photo follows;
  // the second push shows the photo or its cleared state.
  DataToControls();
  UserRecord user{};
  // The record may have gone since the search: then no photo.
  if (store.GetUser(userId, user) == STORE_OK)
    ShowDirectoryPhoto(store, user, photo);
  else
    photo.Clear();
  DataToControls();
}
