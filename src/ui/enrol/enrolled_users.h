#pragma once
// The users the PC knows as enrolled on one reader: its enrolment records with
// the names of the user directory, as Employee Manage lists them. The reader
// itself is never asked.
#include <cstdint>
#include <string>
#include <vector>

#include "store/record_store.h"
#include "ui/widgets/report_ctrl.h"

enum EnrolledUserColumn {
  ENROLLED_COL_NO,
  ENROLLED_COL_USER_ID,
  ENROLLED_COL_NAME,
  ENROLLED_COL_CARD_ID,
  ENROLLED_COL_FP0,
  ENROLLED_COL_FP1,
};

struct EnrolledUser {
  uint32_t userId = 0;
  std::u16string name;  // empty when the directory has no record of the user
  uint32_t cardId = 0;  // 0 = no card
  bool finger0 = false;
  bool finger1 = false;  // finger 2 is kept but not listed
};

// The enrolment records of `deviceId`, ascending by user id.
std::vector<EnrolledUser> ReadEnrolledUsers(CRecordStore& store, uint8_t deviceId);
// The same records in the file's own key order (Upload/Download lists them so).
std::vector<EnrolledUser> ReadEnrolledUsersInStoreOrder(CRecordStore& store, uint8_t deviceId);

// The list's six columns in the active language, their sort kinds, grid
// lines and check boxes.
void SetUpEnrolledUserList(CReportCtrl& list);

// Replaces the rows: "No", "UserID", "Name", "CardID" (empty without a card),
// "FP0", "FP1" ("Exist" / "Nonexist"), sorted by "UserID" and numbered from 1.
void FillEnrolledUserList(CReportCtrl& list, const std::vector<EnrolledUser>& users);

// Replaces the rows as above but keeps the given order, numbered from 0.
void FillEnrolledUserListInOrder(CReportCtrl& list, const std::vector<EnrolledUser>& users);
