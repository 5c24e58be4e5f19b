// The User Selection dialog over a real user directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/text_codec.h"
#include "support/language.h"
#include "support/picture_files.h"
#include "support/temp_home.h"
#include "support/test_dialog_host.h"
#include "ui/enrol/select_user_dlg.h"

namespace {

using Texts = std::vector<std::u16string>;

// Members are built in declaration order: the temporary home, store and ownerSelection exist
// before the dialog that is given them, and the dialog exists before the host that drives it.
class SelectUserTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseEnglish());
    // Opened in SetUp, after the temporary home is in place, so the store's files lie in this
    // test's own data directory.
    ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
  }

  void AddUsers(const std::vector<std::pair<uint32_t, std::u16string>>& users) {
    // An ASSERT inside this void helper returns only from the helper, so a failed insert still
    // lets the calling test run on.
    for (const auto& [id, name] : users) ASSERT_EQ(store.PutUserName(id, name), STORE_OK);
  }

  // Reads one column of every row from top to bottom as displayed, so comparisons check the order
  // the list sorted into, not the order of insertion.
  Texts Column(int column) {
    Texts texts;
    for (int row = 0; row < dialog.userList.GetItemCount(); ++row)
      texts.push_back(dialog.userList.GetItemText(row, column));
    return texts;
  }
  // Adds the row to the selection without clearing the others, which is why the photo test calls
  // DeselectAll before moving to another row.
  void SelectRow(int row) { dialog.userList.SetSelected(row, true); }

  ScopedLanguageRestore restoreLanguage;
  ScopedTempHome home;
  CRecordStore store;
  uint32_t ownerSelection = 0;
  CSelectUserDlg dialog{store, ownerSelection};
  TestDialogHost host{dialog};
};

// Opening searches 1 to 4294967295: user 0 stays out; 10, 9, 100 read as
// 9, 10, 100 numbered 1, 2, 3.
TEST_F(SelectUserTest, OpensWithEveryUserButZeroInIdOrder) {
  AddUsers({{10, u"Ten"}, {9, u"Nine"}, {100, u"Hundred"}, {0, u"Zero"}});
  host.Open();
  EXPECT_EQ(dialog.texts.caption, u"User Selection Dialog");
  EXPECT_EQ(dialog.fromText, u"1");
  EXPECT_EQ(dialog.toText, u"4294967295");
  EXPECT_EQ(Column(SELECT_COL_NO), (Texts{u"1", u"2", u"3"}));
  EXPECT_EQ(Column(SELECT_COL_USER_ID), (Texts{u"9", u"10", u"100"}));
  EXPECT_EQ(Column(SELECT_COL_NAME), (Texts{u"Nine", u"Ten", u"Hundred"}));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(SelectUserTest, SearchesTheIdRangeBoundsIncluded) {
  AddUsers({{0, u"Zero"}, {5, u"Five"}, {7, u"Seven"}, {4294967295u, u"Max"}});
  host.Open();
  struct Case {
    std::u16string from, to;
    Texts listed;  // when accepted
    bool refused;
  };
  // A leading zero is accepted ("07" lists 7), and 0 is found when typed even though the opening
  // search starts at 1. Any value past 4294967295, an empty field, a trailing letter, a reversed
  // range or an eleven-digit entry is refused.
  const std::vector<Case> cases{
      {u"5", u"5", {u"5"}, false},
      {u"07", u"7", {u"7"}, false},
      {u"0", u"5", {u"0", u"5"}, false},
      {u"4294967295", u"4294967295", {u"4294967295"}, false},
      {u"4294967296", u"4294967296", {}, true},
      {u"1", u"4294967296", {}, true},
      {u"8", u"7", {}, true},
      {u"", u"7", {}, true},
      {u"1", u"7x", {}, true},
      {u"01234567890", u"1", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.from) + " .. " + ToUtf8(c.to));
    // A refused search leaves the last list as it was.
    dialog.fromText = u"5";
    dialog.toText = u"7";
    dialog.OnSearch();
    // Clears the messages from the priming search, so only the message box of the case itself is
    // counted.
    host.messages.clear();
    dialog.fromText = c.from;
    dialog.toText = c.to;
    dialog.OnSearch();
    if (c.refused) {
      EXPECT_EQ(host.Texts(), (Texts{u"Please Input Correct User ID!"}));
      EXPECT_EQ(Column(SELECT_COL_USER_ID), (Texts{u"5", u"7"}));
    } else {
      EXPECT_TRUE(host.messages.empty());
      EXPECT_EQ(Column(SELECT_COL_USER_ID), c.listed);
    }
  }
}

// Contiguous, case-sensitive, code unit by code unit; an empty condition
// lists empty names too.
TEST_F(SelectUserTest, SearchesAPartOfTheName) {
  // The names cover case, an empty name, a name with a space and a non-ASCII letter.
  AddUsers({{1, u"Jan"}, {2, u"Hannah"}, {3, u"Anna"}, {4, u""}, {5, u"a n"}, {6, u"Zoë"}});
  host.Open();
  struct Case {
    std::u16string condition;
    Texts listed;
  };
  // "an" matches Jan and Hannah but not Anna, because case counts. "ë" finds only Zoë, and an
  // empty condition lists all six, the empty name included.
  for (const Case& c : std::vector<Case>{{u"an", {u"1", u"2"}},
                                         {u"An", {u"3"}},
                                         {u"ë", {u"6"}},
                                         {u"", {u"1", u"2", u"3", u"4", u"5", u"6"}},
                                         {u"xyz", {}}}) {
    dialog.nameCondition = c.condition;
    dialog.OnSearch();
    EXPECT_EQ(Column(SELECT_COL_USER_ID), c.listed) << ToUtf8(c.condition);
  }
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(SelectUserTest, SelectReturnsTheLowestPlacedSelectedRow) {
  AddUsers({{1, u"A"}, {2, u"B"}, {3, u"C"}});
  host.Open();
  // Row 2 is selected first and row 0 last. Still, both the id field and the returned id come from
  // row 2, the selected row placed lowest in the list.
  SelectRow(2);
  SelectRow(0);
  EXPECT_EQ(dialog.userIdText, u"3");  // the last selected row from the top
  dialog.OnSelect();
  EXPECT_EQ(ownerSelection, 3u);
  EXPECT_TRUE(host.ended);
  EXPECT_EQ(host.endResult, IDOK_RESULT);
}

// With no selected row, Select shows a message, keeps the dialog open and leaves the owner's
// earlier value of 9 untouched.
TEST_F(SelectUserTest, SelectWithoutASelectedRowStays) {
  AddUsers({{1, u"A"}});
  ownerSelection = 9;
  host.Open();
  dialog.OnSelect();
  EXPECT_EQ(host.Texts(), (Texts{u"Please select user"}));
  EXPECT_FALSE(host.ended);
  EXPECT_EQ(ownerSelection, 9u);
}

// A user whose directory record cannot be read any more shows no photo,
// rather than the one shown before.
TEST_F(SelectUserTest, ClickingARowShowsItsFieldsAndPhoto) {
  // An 8 by 6 picture encoded as JPEG, stored for users 1 and 3 only, so user 2 has no photo.
  const std::vector<uint8_t> jpeg = EncodedImage(QuadrantImage(8, 6), "JPEG");
  AddUsers({{1, u"A"}, {2, u"B"}, {3, u"C"}});
  ASSERT_EQ(store.PutUserPhoto(1, jpeg.data(), jpeg.size()), STORE_OK);
  ASSERT_EQ(store.PutUserPhoto(3, jpeg.data(), jpeg.size()), STORE_OK);
  host.Open();
  SelectRow(0);
  EXPECT_EQ(dialog.userIdText, u"1");
  EXPECT_EQ(dialog.nameText, u"A");
  EXPECT_TRUE(dialog.photo.HasPicture());
  EXPECT_FALSE(dialog.photo.Picture().Empty());

  dialog.userList.DeselectAll();
  SelectRow(1);
  EXPECT_EQ(dialog.nameText, u"B");
  EXPECT_FALSE(dialog.photo.HasPicture());  // B has none

  dialog.userList.DeselectAll();
  SelectRow(0);
  ASSERT_TRUE(dialog.photo.HasPicture());
  // User 3's record is deleted after the list was filled. Row 2 is still listed, but its record
  // can no longer be read, so selecting it must clear the photo left over from user 1.
  ASSERT_EQ(store.DeleteUserRecord(3), STORE_OK);
  dialog.userList.DeselectAll();
  SelectRow(2);
  EXPECT_EQ(dialog.userIdText, u"3");
  EXPECT_FALSE(dialog.photo.HasPicture());
}

}  // namespace
