/*
 * Exercises CReportCtrl, a sortable multi-column list, together with the free helpers MakeSortKey
 * and CompareSortKeys that decide its order. A fixture builds four columns shaped like the
 * dialogs' user lists, two of them decimal. AddRow adds rows and Column reads a column back top to
 * bottom. The tests check how Sort orders each column kind, renumbers the first column and carries
 * check, selection and focus with each row. They also check how header clicks alternate direction,
 * which edits forget the last sort, and how decimal, hex, text and date-time cells compare,
 * falling back to text when a cell does not read.
 */
#include "ui/widgets/report_ctrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ui/widgets/date_time_reader.h"

namespace {

// Column indexes in insertion order; SetUp inserts them at these positions, so COL_NO is 0 and
// COL_CARD_ID is 3.
enum { COL_NO, COL_USER_ID, COL_NAME, COL_CARD_ID };

// The shape of the dialogs' user lists: "No", a decimal id, a text name.
class ReportCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list.InsertColumn(COL_NO, u"No", REPORT_ALIGN_CENTER, 65);
    list.InsertColumn(COL_USER_ID, u"UserID", REPORT_ALIGN_CENTER, 105);
    list.InsertColumn(COL_NAME, u"Name", REPORT_ALIGN_CENTER, 110);
    list.InsertColumn(COL_CARD_ID, u"CardID", REPORT_ALIGN_CENTER, 90);
    // Only the two id columns read as numbers; COL_NO and COL_NAME stay text, which is why sorting
    // by name puts "100" before "9".
    list.SetColumnKind(COL_USER_ID, REPORT_KIND_DECIMAL);
    list.SetColumnKind(COL_CARD_ID, REPORT_KIND_DECIMAL);
    // Check boxes are turned on because several tests tick rows with SetCheck.
    list.SetExtendedStyle({.gridLines = true, .checkBoxes = true});
  }

  // Appends at the current count so rows keep insertion order; the card id cell is left empty. If
  // insertion is refused, the ASSERT returns from this helper only, and the calling test goes on.
  void AddRow(const std::u16string& no, const std::u16string& userId, const std::u16string& name) {
    int row = list.InsertItem(list.GetItemCount(), no);
    ASSERT_GE(row, 0);
    list.SetItemText(row, COL_USER_ID, userId);
    list.SetItemText(row, COL_NAME, name);
  }

  // Reads one column top to bottom, giving the displayed order after a sort as a vector that
  // compares directly with Texts.
  std::vector<std::u16string> Column(int column) {
    std::vector<std::u16string> texts;
    for (int row = 0; row < list.GetItemCount(); ++row) texts.push_back(list.GetItemText(row, column));
    return texts;
  }

  CReportCtrl list;
};

using Texts = std::vector<std::u16string>;

// As numbers the order is 9 < 10 < 100. Compared by UTF-16 code units it is "10" < "100" < "9",
// because '1' sorts before '9'.
TEST_F(ReportCtrlTest, DecimalColumnSortsByValueTextColumnByCodeUnits) {
  AddRow(u"1", u"10", u"10");
  AddRow(u"2", u"100", u"100");
  AddRow(u"3", u"9", u"9");

  list.Sort(COL_USER_ID, true);
  EXPECT_EQ(Column(COL_USER_ID), (Texts{u"9", u"10", u"100"}));
  list.Sort(COL_USER_ID, false);
  EXPECT_EQ(Column(COL_USER_ID), (Texts{u"100", u"10", u"9"}));
  list.Sort(COL_NAME, true);
  EXPECT_EQ(Column(COL_NAME), (Texts{u"10", u"100", u"9"}));
}

// Rows enter as Carol 300, Alice 10 and Bob 2, so an ascending id sort gives Bob, Alice, Carol.
// Carol's check moves from row 0 to row 2, and Bob's selection and focus move from row 2 to row 0.
// The first column is rewritten 1..3 whatever it held, including "x" and the empty string.
TEST_F(ReportCtrlTest, SortRenumbersFirstColumnAndKeepsEachRowsState) {
  AddRow(u"x", u"300", u"Carol");
  AddRow(u"", u"10", u"Alice");
  AddRow(u"7", u"2", u"Bob");
  list.SetCheck(0, true);     // Carol
  list.SetSelected(2, true);  // Bob
  list.SetFocusedRow(2);

  list.Sort(COL_USER_ID, true);

  EXPECT_EQ(Column(COL_NO), (Texts{u"1", u"2", u"3"}));
  EXPECT_EQ(Column(COL_NAME), (Texts{u"Bob", u"Alice", u"Carol"}));
  EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{0});
  EXPECT_EQ(list.GetFocusedRow(), 0);
  EXPECT_TRUE(list.GetCheck(2));
  EXPECT_FALSE(list.GetCheck(0));
  // Renumbering is part of the sort, not an edit that forgets it.
  EXPECT_EQ(list.GetSortedColumn(), COL_USER_ID);
}

// Columns 9 and -1 do not exist, so both sorts are ignored and the hand-edited "kept" survives.
// Because that edit already cleared the remembered sort, GetSortedColumn stays -1.
TEST_F(ReportCtrlTest, SortOfMissingColumnChangesNothing) {
  AddRow(u"b", u"2", u"");
  AddRow(u"a", u"1", u"");
  list.Sort(COL_USER_ID, false);
  list.SetItemText(0, COL_NO, u"kept");
  list.Sort(9, true);
  list.Sort(-1, true);
  EXPECT_EQ(Column(COL_NO), (Texts{u"kept", u"2"}));
  EXPECT_EQ(list.GetSortedColumn(), -1);
}

// OnHeaderClick sorts a newly clicked column ascending and flips the direction on each repeat
// click. A direct call to Sort also sets the remembered column and direction, so the next click on
// that column goes descending.
TEST_F(ReportCtrlTest, HeaderClicksAlternateDirectionOnTheSameColumn) {
  AddRow(u"", u"1", u"b");
  AddRow(u"", u"3", u"a");
  AddRow(u"", u"2", u"c");

  list.OnHeaderClick(COL_USER_ID);
  EXPECT_EQ(Column(COL_USER_ID), (Texts{u"1", u"2", u"3"}));
  list.OnHeaderClick(COL_USER_ID);
  EXPECT_EQ(Column(COL_USER_ID), (Texts{u"3", u"2", u"1"}));
  list.OnHeaderClick(COL_USER_ID);
  EXPECT_EQ(Column(COL_USER_ID), (Texts{u"1", u"2", u"3"}));

  // Another column starts ascending; a dialog's own ascending sort is
  // followed by a descending click.
  list.OnHeaderClick(COL_NAME);
  EXPECT_EQ(Column(COL_NAME), (Texts{u"a", u"b", u"c"}));
  list.Sort(COL_USER_ID, true);
  list.OnHeaderClick(COL_USER_ID);
  EXPECT_EQ(Column(COL_USER_ID), (Texts{u"3", u"2", u"1"}));
}

// SetItemText and InsertItem both clear the remembered column to -1 and reset the direction to
// ascending, so the next header click starts ascending. DeleteAllItems keeps both the column and
// the direction.
TEST_F(ReportCtrlTest, EditsForgetTheLastSortButClearingKeepsIt) {
  AddRow(u"", u"1", u"");
  AddRow(u"", u"2", u"");

  list.Sort(COL_USER_ID, true);
  list.SetItemText(0, COL_NAME, u"edited");
  EXPECT_EQ(list.GetSortedColumn(), -1);
  list.OnHeaderClick(COL_USER_ID);  // ascending again, not the second click
  EXPECT_EQ(Column(COL_USER_ID), (Texts{u"1", u"2"}));

  list.InsertItem(0, u"");
  EXPECT_EQ(list.GetSortedColumn(), -1);
  EXPECT_TRUE(list.IsSortAscending());

  list.Sort(COL_USER_ID, false);
  list.DeleteAllItems();
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(list.GetSortedColumn(), COL_USER_ID);
  EXPECT_FALSE(list.IsSortAscending());
}

// On an empty list, index 5 appends at row 0, and index 0 then inserts before it, so "b" comes
// first. A negative index returns -1 and adds nothing. SetItemText fails for a row past the end or
// for a column past the four inserted, and GetItemText on either returns an empty string. The
// unsigned overload writes the full 32-bit maximum in decimal.
TEST_F(ReportCtrlTest, InsertItemPlacesRowsAndRefusesBadIndexes) {
  EXPECT_EQ(list.InsertItem(5, u"a"), 0);  // past the end appends
  EXPECT_EQ(list.InsertItem(0, u"b"), 0);
  EXPECT_EQ(list.InsertItem(-1, u"c"), -1);
  EXPECT_EQ(Column(COL_NO), (Texts{u"b", u"a"}));
  EXPECT_FALSE(list.SetItemText(2, COL_NAME, u"x"));
  EXPECT_FALSE(list.SetItemText(0, 4, u"x"));
  EXPECT_EQ(list.GetItemText(7, 7), u"");
  list.SetItemText(1, COL_CARD_ID, 4294967295u);
  EXPECT_EQ(list.GetItemText(1, COL_CARD_ID), u"4294967295");

  // A control with no columns refuses every row and returns -1.
  CReportCtrl noColumns;
  EXPECT_EQ(noColumns.InsertItem(0, u"a"), -1);
}

// After a click toggles row 2's box, the earlier selection of rows 0, 1 and 3 and the focus on row
// 3 give way to row 2 alone. OnKeyPress reports Space as handled and other keys such as 'A' as not
// handled.
TEST_F(ReportCtrlTest, TickingACheckBoxLeavesOnlyThatRowSelected) {
  for (int i = 0; i < 4; ++i) AddRow(u"", u"1", u"");
  list.SetSelected(0, true);
  list.SetSelected(1, true);
  list.SetSelected(3, true);
  list.SetFocusedRow(3);

  list.SetCheck(2, true);
  list.OnCheckToggledByClick(2);

  EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{2});
  EXPECT_EQ(list.GetFocusedRow(), 2);
  EXPECT_TRUE(list.GetCheck(2));
  EXPECT_TRUE(list.OnKeyPress(REPORT_KEY_SPACE));
  EXPECT_FALSE(list.OnKeyPress('A'));
}

// Switching to single selection keeps the lowest selected row, here 0 of {0, 2}. A later
// SetSelected then replaces that row instead of adding to it.
TEST_F(ReportCtrlTest, SingleSelectionKeepsOneSelectedRow) {
  for (int i = 0; i < 3; ++i) AddRow(u"", u"1", u"");
  list.SetSelected(0, true);
  list.SetSelected(2, true);
  list.SetSingleSelection(true);
  EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{0});
  list.SetSelected(1, true);
  EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{1});
}

// One comparison: the cell kind, two texts, and the sign CompareSortKeys should give for a against
// b.
struct CompareCase {
  int kind;
  std::u16string a;
  std::u16string b;
  int expected;
};

// Builds a key for each side with the same kind and date reader, so the result depends only on the
// two texts.
int Compare(const CompareCase& c, const CDateTimeReader& dates) {
  return CompareSortKeys(MakeSortKey(c.kind, c.a, dates), MakeSortKey(c.kind, c.b, dates));
}

// Every case also runs with a and b swapped and expects the negated sign, which checks that the
// order is antisymmetric. When either side fails to read as its kind, both compare as text. For
// example, "9%%" against "10" compares '9' with '1' and gives 1, while "9%" reads as 9 and gives
// -1.
TEST(ReportCompareTest, CellsCompareByKindOrAsTextWhenEitherSideDoesNotRead) {
  const CompareCase cases[] = {
      {REPORT_KIND_DECIMAL, u"9", u"10", -1},
      {REPORT_KIND_DECIMAL, u"10", u"10.0", 0},
      {REPORT_KIND_DECIMAL, u"-1.5", u"-2", 1},
      {REPORT_KIND_DECIMAL, u"1e2", u"99", 1},
      {REPORT_KIND_DECIMAL, u"9%", u"10%", -1},
      {REPORT_KIND_DECIMAL, u"9%", u"10", -1},    // "%" is optional per cell
      {REPORT_KIND_DECIMAL, u"9%%", u"10", 1},    // one "%" only: text
      {REPORT_KIND_DECIMAL, u"%9", u"10", -1},    // not at the end: text
      {REPORT_KIND_DECIMAL, u"5", u"abc", -1},    // text
      {REPORT_KIND_DECIMAL, u"10", u"9 ", -1},    // trailing space: text
      {REPORT_KIND_DECIMAL, u"10", u"", 1},       // empty: text
      {REPORT_KIND_DECIMAL, u"inf", u"9", 1},     // text, not infinity
      {REPORT_KIND_DECIMAL, u"1,5", u"1.4", -1},  // no decimal comma: text
      {REPORT_KIND_HEX, u"0x10", u"0x9", 1},
      {REPORT_KIND_HEX, u"0xff", u"0xFE", 1},
      {REPORT_KIND_HEX, u"0x1FFFFFFFF", u"0x1", 1},  // too long saturates, still reads
      {REPORT_KIND_HEX, u"0X10", u"0x9", -1},        // prefix must be "0x": text
      {REPORT_KIND_HEX, u"0x", u"0x0", -1},          // no digits: text
      {REPORT_KIND_HEX, u"0x1g", u"0x2", -1},        // text
      {REPORT_KIND_HEX, u"16", u"0x9", 1},           // decimal text in a hex column: text
      {REPORT_KIND_TEXT, u"B", u"a", -1},            // ordinal, case-sensitive
      {REPORT_KIND_TEXT, u"\u00e9", u"f", 1},
      {7, u"10", u"9", -1},  // unknown kinds are text
  };
  CDateTimeReader dates;
  for (const CompareCase& c : cases) {
    // The case number printed on failure is the entry's offset in the array, found by pointer
    // subtraction.
    EXPECT_EQ(Compare(c, dates), c.expected) << "kind " << c.kind << " case " << (&c - cases);
    EXPECT_EQ(Compare({c.kind, c.b, c.a, 0}, dates), -c.expected) << "swapped, case " << (&c - cases);
  }
}

// Sets LC_ALL for one test so the user's locale is known.
class ScopedLocaleEnv {
 public:
  // Remembers any existing LC_ALL so the destructor can put it back. If the variable was unset,
  // the optional stays empty and the destructor removes the variable again.
  explicit ScopedLocaleEnv(const char* value) {
    if (const char* old = std::getenv("LC_ALL")) previous = old;
    setenv("LC_ALL", value, 1);
  }
  ~ScopedLocaleEnv() {
    if (previous)
      setenv("LC_ALL", previous->c_str(), 1);
    else
      unsetenv("LC_ALL");
  }

 private:
  std::optional<std::string> previous;
};

// With LC_ALL set to "C", both the locale's short date and time forms and ISO-style dates read. A
// missing time counts as midnight, so "2025-10-01T00:00:00" equals "2025-10-01". An impossible day
// or trailing characters turn the cell into text, so "02/30/25" then sorts below "03/01/25"
// because '2' precedes '3'.
TEST(ReportCompareTest, DateTimeCellsCompareAsInstantsInTheUsersLocale) {
  ScopedLocaleEnv locale("C");  // dates as %m/%d/%y, times as %H:%M:%S
  const CompareCase cases[] = {
      {REPORT_KIND_DATE_TIME, u"12/31/25", u"01/02/26", -1},
      {REPORT_KIND_DATE_TIME, u"12/31/25 23:59:59", u"12/31/25 08:00:00", 1},
      {REPORT_KIND_DATE_TIME, u"2025-9-30", u"2025-10-01", -1},
      {REPORT_KIND_DATE_TIME, u"2025-10-01T00:00:00", u"2025-10-01", 0},
      {REPORT_KIND_DATE_TIME, u"9:30", u"10:00", -1},
      {REPORT_KIND_DATE_TIME, u"02/29/24", u"03/01/24", -1},  // leap day reads
      {REPORT_KIND_DATE_TIME, u"02/30/25", u"03/01/25", -1},  // no such day: text
      {REPORT_KIND_DATE_TIME, u"12/31/25x", u"01/02/26", 1},  // not read completely: text
  };
  CDateTimeReader dates;
  for (const CompareCase& c : cases) {
    EXPECT_EQ(Compare(c, dates), c.expected) << "case " << (&c - cases);
  }
}

// A column mixing numbers and words has no consistent order; sorting it must
// still keep every row exactly once.
TEST_F(ReportCtrlTest, MixedDecimalColumnKeepsEveryRow) {
  // Cells such as "10a", "abc" and "" break any consistent order across pairs. Even so, after
  // sorting, the id column must hold the same values, and each row's name must still equal its id,
  // because both were added as the same text.
  const Texts ids = {u"10", u"9", u"10a", u"abc", u"", u"5%", u"-3", u"9"};
  for (const auto& id : ids) AddRow(u"", id, id);
  list.Sort(COL_USER_ID, true);
  Texts sorted = Column(COL_USER_ID);
  // Both copies are put in order with std::sort, so the comparison checks content and ignores the
  // control's order.
  std::sort(sorted.begin(), sorted.end());
  Texts expected = ids;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected);
  for (int row = 0; row < list.GetItemCount(); ++row) {
    EXPECT_EQ(list.GetItemText(row, COL_USER_ID), list.GetItemText(row, COL_NAME));
  }
}

}  // namespace
