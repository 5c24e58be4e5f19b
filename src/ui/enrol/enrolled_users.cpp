/*
 * Builds Employee Manage's list of one reader's enrolled users from the PC's store alone: that
 * reader's enrolment headers, joined with names from the user directory and optionally re-sorted
 * by user id, are written into a six-column report control. SetUpEnrolledUserList must run before
 * filling, since FillRows stops at the first insert that fails. Both fill functions replace every
 * row and differ only in sorting and in where the numbering starts.
 */
#include "ui/enrol/enrolled_users.h"

#include <algorithm>
#include <string>

#include "platform/resource_strings.h"

namespace {

constexpr uint32_t IDS_USER_ID_COLUMN = 156;
constexpr uint32_t IDS_NAME_COLUMN = 157;
constexpr uint32_t IDS_CARD_ID_COLUMN = 158;
constexpr uint32_t IDS_FP0_COLUMN = 159;
constexpr uint32_t IDS_FP1_COLUMN = 160;
constexpr uint32_t IDS_EXIST = 280;
constexpr uint32_t IDS_NONEXIST = 327;

std::u16string Decimal(uint32_t value) {
  // to_string gives only ASCII digits, so widening each char to char16_t yields the same text.
  std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

std::vector<EnrolledUser> ReadEnrolledUsers(CRecordStore& store, uint8_t deviceId) {
  std::vector<EnrolledUser> users = ReadEnrolledUsersInStoreOrder(store, deviceId);
  // The file keeps its keys in byte order, which for little-endian ids is not
  // numeric order.
  std::stable_sort(users.begin(), users.end(),
                   [](const EnrolledUser& a, const EnrolledUser& b) { return a.userId < b.userId; });
  return users;
}

std::vector<EnrolledUser> ReadEnrolledUsersInStoreOrder(CRecordStore& store, uint8_t deviceId) {
  std::vector<EnrolledUser> users;
  // One reader's key range, headers only: the other readers' records and
  // every template stay on disk. Records that cannot be read are left out.
  std::vector<EnrollHeader> headers;
  // The result of GetDeviceEnrolls is not checked; if headers stays empty, the list is empty.
  store.GetDeviceEnrolls(deviceId, headers);
  for (const EnrollHeader& header : headers) {
    if (header.deviceId != deviceId) continue;  // a header that disagrees with its key
    EnrolledUser user;
    user.userId = header.userId;
    user.cardId = header.cardId;
    user.finger0 = header.fingerFlags[0] != 0;
    user.finger1 = header.fingerFlags[1] != 0;
    UserRecord directory{};
    // A user missing from the directory keeps an empty name but is still listed.
    if (store.GetUser(header.userId, directory) == STORE_OK)
      user.name = std::u16string(NameFieldText(directory.name));
    users.push_back(std::move(user));
  }
  return users;
}

void SetUpEnrolledUserList(CReportCtrl& list) {
  while (list.GetColumnCount() > 0) list.DeleteColumn(0);
  list.InsertColumn(ENROLLED_COL_NO, u"No", REPORT_ALIGN_CENTER, 65);
  list.InsertColumn(ENROLLED_COL_USER_ID, LoadResString(IDS_USER_ID_COLUMN), REPORT_ALIGN_CENTER, 105);
  list.InsertColumn(ENROLLED_COL_NAME, LoadResString(IDS_NAME_COLUMN), REPORT_ALIGN_CENTER, 110);
  list.InsertColumn(ENROLLED_COL_CARD_ID, LoadResString(IDS_CARD_ID_COLUMN), REPORT_ALIGN_CENTER, 90);
  list.InsertColumn(ENROLLED_COL_FP0, LoadResString(IDS_FP0_COLUMN), REPORT_ALIGN_CENTER, 80);
  list.InsertColumn(ENROLLED_COL_FP1, LoadResString(IDS_FP1_COLUMN), REPORT_ALIGN_CENTER, 80);
  list.SetColumnKind(ENROLLED_COL_USER_ID, REPORT_KIND_DECIMAL);
  list.SetColumnKind(ENROLLED_COL_NAME, REPORT_KIND_TEXT);
  list.SetColumnKind(ENROLLED_COL_CARD_ID, REPORT_KIND_DECIMAL);
  list.SetColumnKind(ENROLLED_COL_FP0, REPORT_KIND_TEXT);
  list.SetColumnKind(ENROLLED_COL_FP1, REPORT_KIND_TEXT);
  list.SetExtendedStyle({.gridLines = true, .checkBoxes = true});
}

namespace {

void FillRows(CReportCtrl& list, const std::vector<EnrolledUser>& users, uint32_t firstNumber) {
  list.DeleteAllItems();
  const std::u16string exist = LoadResString(IDS_EXIST), nonexist = LoadResString(IDS_NONEXIST);
  for (const EnrolledUser& user : users) {
    // The number uses the item count before the insert, so the first row reads 1 with firstNumber
    // 1 and 0 with firstNumber 0.
    const int row = list.InsertItem(list.GetItemCount(),
                                    Decimal(static_cast<uint32_t>(list.GetItemCount()) + firstNumber));
    if (row < 0) return;  // a list without columns takes no rows
    list.SetItemText(row, ENROLLED_COL_USER_ID, Decimal(user.userId));
    list.SetItemText(row, ENROLLED_COL_NAME, user.name);
    // A card id of 0 leaves the cell empty.
    list.SetItemText(row, ENROLLED_COL_CARD_ID, user.cardId != 0 ? Decimal(user.cardId) : std::u16string());
    list.SetItemText(row, ENROLLED_COL_FP0, user.finger0 ? exist : nonexist);
    list.SetItemText(row, ENROLLED_COL_FP1, user.finger1 ? exist : nonexist);
  }
}

}  // namespace

void FillEnrolledUserList(CReportCtrl& list, const std::vector<EnrolledUser>& users) {
  FillRows(list, users, 1);
  // Rows are numbered in the order of users before this sort, so the No column rises with user id
  // only when users was already ascending, as ReadEnrolledUsers returns it.
  list.Sort(ENROLLED_COL_USER_ID, true);
}

void FillEnrolledUserListInOrder(CReportCtrl& list, const std::vector<EnrolledUser>& users) {
  FillRows(list, users, 0);
}
