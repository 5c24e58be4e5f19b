/*
 * Keeps the list's columns and rows in vectors, each row holding exactly one text per column, and
 * tells every registered observer after each change: a full reset for structural changes, one row
 * for a text, check, selection or focus change. Inserting or deleting a column shifts the
 * remembered sort column along with the texts. Editing texts or inserting rows forgets the sort.
 * Sort reads one key per cell, merge-sorts row indexes, moves the rows and the focus into the new
 * order and renumbers the first column. Selection lives on the rows, so it travels with them when
 * they are reordered.
 */
#include "ui/widgets/report_ctrl.h"

#include <algorithm>
#include <string>
#include <utility>

#include "ui/widgets/date_time_reader.h"

namespace {

// Stable merge sort of row indexes. Mixed columns ("5" against "abc") make
// the cell comparison intransitive, which std::sort may not be given; a
// merge never reads outside its ranges whatever the comparison answers.
template <typename Less>
void MergeSort(std::vector<int>& order, Less less) {
  // Bottom-up passes merge runs of width 1, 2, 4 ... pairwise from order into buffer; each pass
  // writes every position, so the swap makes the merged runs the next pass's input. Lists of 0 or
  // 1 entries skip every pass.
  std::vector<int> buffer(order.size());
  for (size_t width = 1; width < order.size(); width *= 2) {
    for (size_t left = 0; left < order.size(); left += 2 * width) {
      // Clamping to the size turns a short or missing last run into a plain copy: with 5 entries
      // and width 2, [0,2) merges with [2,4), then [4,5) merges with nothing.
      size_t middle = std::min(left + width, order.size());
      size_t right = std::min(left + 2 * width, order.size());
      // The right element is taken only when strictly less, so equal keys keep their earlier
      // order, which makes the sort stable.
      size_t a = left, b = middle, out = left;
      while (a < middle && b < right) buffer[out++] = less(order[b], order[a]) ? order[b++] : order[a++];
      while (a < middle) buffer[out++] = order[a++];
      while (b < right) buffer[out++] = order[b++];
    }
    order.swap(buffer);
  }
}

}  // namespace

void CReportCtrl::AddObserver(IReportCtrlObserver* observer) {
  // Adding an observer twice has no effect, so each is told once per change.
  if (std::find(observers.begin(), observers.end(), observer) == observers.end())
    observers.push_back(observer);
}

void CReportCtrl::RemoveObserver(IReportCtrlObserver* observer) {
  observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

int CReportCtrl::InsertColumn(int index, const std::u16string& heading, int alignment, int width, int) {
  if (index < 0) return -1;
  // An index past the end appends: with 3 columns, index 7 becomes 3. Every row gets an empty text
  // at the same place, keeping one text per column.
  index = std::min(index, GetColumnCount());
  columns.insert(columns.begin() + index, ReportColumn{heading, alignment, width, REPORT_KIND_TEXT});
  for (ReportRow& row : rows) row.texts.insert(row.texts.begin() + index, std::u16string());
  // The sorted column moves right with its texts when the new column goes at or before it; -1
  // stays -1 because index is not negative here.
  if (sortedColumn >= index) ++sortedColumn;
  NotifyReset();
  return index;
}

bool CReportCtrl::DeleteColumn(int column) {
  if (!IsColumn(column)) return false;
  columns.erase(columns.begin() + column);
  for (ReportRow& row : rows) row.texts.erase(row.texts.begin() + column);
  // Deleting the sorted column leaves the list unsorted; a sorted column after it moves one left.
  if (sortedColumn == column)
    sortedColumn = -1;
  else if (sortedColumn > column)
    --sortedColumn;
  NotifyReset();
  return true;
}

bool CReportCtrl::SetColumnKind(int column, int kind) {
  if (!IsColumn(column)) return false;
  columns[column].kind = kind;
  return true;
}

void CReportCtrl::SetExtendedStyle(const ReportStyle& newStyle) {
  style = newStyle;
  NotifyReset();
}

void CReportCtrl::SetSingleSelection(bool single) {
  singleSelection = single;
  if (single) {
    std::vector<int> selected = GetSelectedRows();
    // Keeps only the topmost selected row, since GetSelectedRows lists them top to bottom; the
    // reset that follows repaints the rows cleared here.
    for (size_t i = 1; i < selected.size(); ++i) rows[selected[i]].selected = false;
  }
  NotifyReset();
}

int CReportCtrl::InsertItem(int row, const std::u16string& text) {
  // The new row's text goes into the first column, so a list without columns refuses it.
  if (row < 0 || columns.empty()) return -1;
  row = std::min(row, GetItemCount());
  ReportRow item;
  item.texts.resize(columns.size());
  item.texts[0] = text;
  rows.insert(rows.begin() + row, std::move(item));
  // The focus follows its row when the new one goes at or above it; no focus (-1) stays none.
  if (focusedRow >= row) ++focusedRow;
  ForgetSort();
  NotifyReset();
  return row;
}

bool CReportCtrl::SetItemText(int row, int column, const std::u16string& text) {
  if (!IsRow(row) || !IsColumn(column)) return false;
  rows[row].texts[column] = text;
  // Any text change may break the order, even in a column other than the sorted one.
  ForgetSort();
  NotifyRow(row);
  return true;
}

bool CReportCtrl::SetItemText(int row, int column, uint32_t number) {
  // std::to_string gives ASCII digits, which widen one to one into UTF-16.
  std::string digits = std::to_string(number);
  return SetItemText(row, column, std::u16string(digits.begin(), digits.end()));
}

std::u16string CReportCtrl::GetItemText(int row, int column) const {
  if (!IsRow(row) || !IsColumn(column)) return std::u16string();
  return rows[row].texts[column];
}

bool CReportCtrl::DeleteAllItems() {
  rows.clear();
  focusedRow = -1;
  NotifyReset();
  return true;
}

bool CReportCtrl::GetCheck(int row) const { return IsRow(row) && rows[row].checked; }

bool CReportCtrl::SetCheck(int row, bool checked) {
  if (!IsRow(row)) return false;
  if (rows[row].checked != checked) {
    rows[row].checked = checked;
    NotifyRow(row);
  }
  return true;
}

bool CReportCtrl::IsSelected(int row) const { return IsRow(row) && rows[row].selected; }

bool CReportCtrl::SetSelected(int row, bool selected) {
  if (!IsRow(row)) return false;
  if (selected && singleSelection) {
    // In single selection every other row is cleared first, each with its own notice; those calls
    // pass false, so they do not recurse further.
    for (int other : GetSelectedRows()) {
      if (other != row) SetSelected(other, false);
    }
  }
  if (rows[row].selected != selected) {
    rows[row].selected = selected;
    NotifyRow(row);
  }
  return true;
}

void CReportCtrl::DeselectAll() {
  // Iterates a copy of the selected indexes, so clearing rows does not disturb the loop.
  for (int row : GetSelectedRows()) SetSelected(row, false);
}

std::vector<int> CReportCtrl::GetSelectedRows() const {
  std::vector<int> selected;
  for (int row = 0; row < GetItemCount(); ++row) {
    if (rows[row].selected) selected.push_back(row);
  }
  return selected;
}

int CReportCtrl::GetSelectedCount() const {
  return static_cast<int>(
      std::count_if(rows.begin(), rows.end(), [](const ReportRow& r) { return r.selected; }));
}

bool CReportCtrl::SetFocusedRow(int row) {
  // -1 clears the focus; any other value must be an existing row. Both the row losing and the row
  // gaining focus are told.
  if (row != -1 && !IsRow(row)) return false;
  if (focusedRow == row) return true;
  int previous = focusedRow;
  focusedRow = row;
  if (previous != -1) NotifyRow(previous);
  if (row != -1) NotifyRow(row);
  return true;
}

void CReportCtrl::Sort(int column, bool ascendingOrder) {
  if (!IsColumn(column)) return;
  sortedColumn = column;
  ascending = ascendingOrder;

  // Each cell is read once into a key; the keys point at the row texts, which stay in place until
  // the merge is done and the rows are moved below.
  CDateTimeReader dates;
  std::vector<ReportSortKey> keys;
  keys.reserve(rows.size());
  for (const ReportRow& row : rows)
    keys.push_back(MakeSortKey(columns[column].kind, row.texts[column], dates));
  std::vector<int> order(rows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // Descending tests result > 0 instead of negating the ascending answer, so equal keys are never
  // less either way and keep their order.
  MergeSort(order, [&](int a, int b) {
    int result = CompareSortKeys(keys[a], keys[b]);
    return ascendingOrder ? result < 0 : result > 0;
  });

  std::vector<ReportRow> sorted;
  sorted.reserve(rows.size());
  int newFocus = -1;
  // order[i] is the old index of the row that lands at i; the focus is matched by its old index
  // and stays -1 when there was none.
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == focusedRow) newFocus = static_cast<int>(i);
    sorted.push_back(std::move(rows[order[i]]));
  }
  rows.swap(sorted);
  focusedRow = newFocus;
  // Every row has a first text because Sort accepted the column; the first column then reads 1, 2,
  // 3 ... whichever column was sorted.
  Renumber();
  NotifyReset();
}

// A new column sorts ascending; clicking the sorted column again flips it: ascending, descending,
// ascending.
void CReportCtrl::OnHeaderClick(int column) { Sort(column, column != sortedColumn || !ascending); }

void CReportCtrl::OnCheckToggledByClick(int row) {
  // Ticking a box by mouse makes that row the only selected one and the focus.
  if (!IsRow(row)) return;
  DeselectAll();
  SetSelected(row, true);
  SetFocusedRow(row);
}

bool CReportCtrl::OnKeyPress(int key) const { return key == REPORT_KEY_SPACE; }

void CReportCtrl::ForgetSort() {
  sortedColumn = -1;
  // Ascending is reset too, so the next header click on any column starts ascending.
  ascending = true;
}

// Written directly, not through SetItemText, which would forget the sort.
void CReportCtrl::Renumber() {
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string digits = std::to_string(i + 1);
    rows[i].texts[0] = std::u16string(digits.begin(), digits.end());
  }
}

// By index: an observer may remove itself while it is told.
void CReportCtrl::NotifyReset() {
  for (size_t i = 0; i < observers.size(); ++i) observers[i]->OnRowsReset();
}

void CReportCtrl::NotifyRow(int row) {
  for (size_t i = 0; i < observers.size(); ++i) observers[i]->OnRowChanged(row);
}
