#pragma once
// The multi-column user list of the dialogs, without a toolkit: columns with
// a sort kind, rows with texts, check and selection state. Sorting renumbers
// the first column 1, 2, 3 ... so it always shows a row's position. A view
// displays it and feeds the operator's clicks back through the On* rules.
// UI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/widgets/report_sort_key.h"

enum ReportAlignment { REPORT_ALIGN_LEFT = 0, REPORT_ALIGN_RIGHT = 1, REPORT_ALIGN_CENTER = 2 };

// The key code the list swallows (the same value as the platforms' space key).
constexpr int REPORT_KEY_SPACE = 0x20;

struct ReportStyle {
  bool gridLines = false;
  bool checkBoxes = false;
};

struct ReportColumn {
  std::u16string heading;
  int alignment = REPORT_ALIGN_LEFT;
  int width = 0;
  int kind = REPORT_KIND_TEXT;
};

struct ReportRow {
  std::vector<std::u16string> texts;  // one per column
  bool checked = false;
  bool selected = false;
};

class IReportCtrlObserver {
 public:
  virtual ~IReportCtrlObserver() = default;
  // Columns, styles, the number or the order of rows changed: show all again.
  virtual void OnRowsReset() = 0;
  // Texts, check or selection state of one row, or the focused row, changed.
  virtual void OnRowChanged(int row) = 0;
};

class CReportCtrl {
 public:
  void AddObserver(IReportCtrlObserver* observer);
  void RemoveObserver(IReportCtrlObserver* observer);

  // Appends when index is past the end; returns the column's index.
  int InsertColumn(int index, const std::u16string& heading, int alignment, int width, int subItem = -1);
  bool DeleteColumn(int column);
  int GetColumnCount() const { return static_cast<int>(columns.size()); }
  const ReportColumn& GetColumn(int column) const { return columns[column]; }
  bool SetColumnKind(int column, int kind);

  // Full-row selection is always on; the style adds grid lines and check boxes.
  void SetExtendedStyle(const ReportStyle& style);
  const ReportStyle& GetExtendedStyle() const { return style; }
  void SetSingleSelection(bool single);
  bool IsSingleSelection() const { return singleSelection; }

  // Returns the new row's index (appended when row is past the end), or -1
  // for a negative row or a list without columns.
  int InsertItem(int row, const std::u16string& text);
  bool SetItemText(int row, int column, const std::u16string& text);
  bool SetItemText(int row, int column, uint32_t number);
  std::u16string GetItemText(int row, int column) const;
  int GetItemCount() const { return static_cast<int>(rows.size()); }
  bool DeleteAllItems();

  bool GetCheck(int row) const;
  bool SetCheck(int row, bool checked);
  bool IsSelected(int row) const;
  bool SetSelected(int row, bool selected);
  void DeselectAll();
  // Top to bottom.
  std::vector<int> GetSelectedRows() const;
  int GetSelectedCount() const;
  int GetFocusedRow() const { return focusedRow; }
  bool SetFocusedRow(int row);

  // Does nothing for a column that does not exist.
  void Sort(int column, bool ascending);
  int GetSortedColumn() const { return sortedColumn; }
  bool IsSortAscending() const { return ascending; }

  // The operator's actions, reported by the view.
  void OnHeaderClick(int column);
  // Called after a mouse click changed the row's check box.
  void OnCheckToggledByClick(int row);
  // True when the list swallows the key.
  bool OnKeyPress(int key) const;

 private:
  bool IsRow(int row) const { return row >= 0 && row < GetItemCount(); }
  bool IsColumn(int column) const { return column >= 0 && column < GetColumnCount(); }
  void ForgetSort();
  void Renumber();
  void NotifyReset();
  void NotifyRow(int row);

  std::vector<ReportColumn> columns;
  std::vector<ReportRow> rows;
  ReportStyle style;
  bool singleSelection = false;
  int focusedRow = -1;
  int sortedColumn = -1;
  bool ascending = true;
  std::vector<IReportCtrlObserver*> observers;
};
