#pragma once
// "User Selection Dialog": picks one user of the PC's directory, searched by
// a user id range and a part of the name, for the owner to enrol. It reads
// the store only.
#include <cstdint>
#include <string>

#include "store/record_store.h"
#include "ui/dialog.h"
#include "ui/widgets/photo_wnd.h"
#include "ui/widgets/report_ctrl.h"

enum SelectUserColumn { SELECT_COL_NO, SELECT_COL_USER_ID, SELECT_COL_NAME };

struct SelectUserTexts {
  std::u16string caption, name, userId, searchGroup, userIdGroup, from, to, nameGroup, userName;
  std::u16string search, select, cancel;
};

class CSelectUserDlg : public CDialog {
 public:
  // Ending with OK sets `ownerSelectedUserId`; Cancel leaves it alone.
  CSelectUserDlg(CRecordStore& store, uint32_t& ownerSelectedUserId);
  ~CSelectUserDlg() override;

  void OnInitDialog() override;

  bool CheckSearchFields();
  void SearchUsers();

  void OnSearch();
  // Select button, Enter and a double-click on the list.
  void OnSelect();
  // Every change of a row (selection, focus) arrives here.
  void OnUserListItemChanged();

  SelectUserTexts texts;
  CReportCtrl userList;
  CPhotoWnd photo;                      // the user last clicked
  std::u16string nameText, userIdText;  // read-only fields
  std::u16string fromText, toText, nameCondition;

 private:
  class ListWatcher : public IReportCtrlObserver {
   public:
    explicit ListWatcher(CSelectUserDlg& owner) : dialog(owner) {}
    void OnRowsReset() override {}
    void OnRowChanged(int) override { dialog.OnUserListItemChanged(); }

   private:
    CSelectUserDlg& dialog;
  };

  CRecordStore& store;
  uint32_t& ownerSelectedUserId;
  ListWatcher listWatcher{*this};
};
