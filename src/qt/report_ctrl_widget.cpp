/*
 * Shows a CReportCtrl in a QTableView. QtReportItemModel reads rows, columns, alignment and check
 * state straight from the list, and passes only check-box clicks back. QtReportCtrlWidget observes
 * the list: OnRowsReset rebuilds the whole view and OnRowChanged refreshes one row. In the other
 * direction, the widget forwards header clicks, keys, selection and focus changes to the list. The
 * `syncing` flag is set while one side is being copied to the other, so the resulting Qt signals
 * are not fed back to the list.
 */
#include "qt/report_ctrl_widget.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <vector>

#include "qt/qt_text.h"

namespace {

// REPORT_ALIGN_RIGHT and REPORT_ALIGN_CENTER map to their Qt counterparts. Any other value is
// shown left-aligned, and all of them are centred vertically.
Qt::Alignment ToQtAlignment(int alignment) {
  switch (alignment) {
    case REPORT_ALIGN_RIGHT:
      return Qt::AlignRight | Qt::AlignVCenter;
    case REPORT_ALIGN_CENTER:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

}  // namespace

QtReportItemModel::QtReportItemModel(CReportCtrl& reportList, QObject* parent)
    : QAbstractTableModel(parent), list(reportList) {}

// The table is flat: a valid parent would ask for children, which there are none of.
int QtReportItemModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : list.GetItemCount();
}

int QtReportItemModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : list.GetColumnCount();
}

QVariant QtReportItemModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(list.GetItemText(index.row(), index.column()));
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(ToQtAlignment(list.GetColumn(index.column()).alignment));
    case Qt::CheckStateRole:
      // A check box appears only in column 0, and only when the list's extended style turns check
      // boxes on.
      if (index.column() != 0 || !list.GetExtendedStyle().checkBoxes) return QVariant();
      return static_cast<int>(list.GetCheck(index.row()) ? Qt::Checked : Qt::Unchecked);
    default:
      return QVariant();
  }
}

QVariant QtReportItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal headers within the column count have a heading, since the vertical header is
  // hidden.
  if (orientation != Qt::Horizontal || section < 0 || section >= list.GetColumnCount()) return QVariant();
  if (role == Qt::DisplayRole) return ToQString(list.GetColumn(section).heading);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(ToQtAlignment(list.GetColumn(section).alignment));
  return QVariant();
}

Qt::ItemFlags QtReportItemModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags itemFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (index.column() == 0 && list.GetExtendedStyle().checkBoxes) itemFlags |= Qt::ItemIsUserCheckable;
  return itemFlags;
}

bool QtReportItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0) return false;
  if (!list.GetExtendedStyle().checkBoxes) return false;
  bool checked = value.toInt() == Qt::Checked;
  // An unchanged state reports success without touching the list, so OnCheckToggledByClick runs
  // only on a real toggle.
  if (checked == list.GetCheck(index.row())) return true;
  list.SetCheck(index.row(), checked);
  list.OnCheckToggledByClick(index.row());
  return true;
}

// An empty begin/end pair makes every attached view forget its cached rows and columns and query
// the list again.
void QtReportItemModel::Reset() {
  beginResetModel();
  endResetModel();
}

void QtReportItemModel::RowChanged(int row) {
  // The guard keeps index() from building an invalid range for out-of-range rows or a list with no
  // columns.
  if (row < 0 || row >= list.GetItemCount() || list.GetColumnCount() == 0) return;
  emit dataChanged(index(row, 0), index(row, list.GetColumnCount() - 1));
}

QtReportCtrlWidget::QtReportCtrlWidget(CReportCtrl& reportList, QWidget* parent)
    : QTableView(parent), list(reportList), itemModel(new QtReportItemModel(reportList, this)) {
  setModel(itemModel);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);  // the list sorts, by its own rules
  setWordWrap(false);
  verticalHeader()->hide();
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);

  // The list handles header clicks by its own sorting rules. The sort arrow follows on the next
  // OnRowsReset.
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { list.OnHeaderClick(column); });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            TakeSelection(selected, deselected);
          });
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) { TakeFocus(current); });

  // The widget registers first, then shows the list's current state.
  list.AddObserver(this);
  OnRowsReset();
}

QtReportCtrlWidget::~QtReportCtrlWidget() { list.RemoveObserver(this); }

void QtReportCtrlWidget::keyPressEvent(QKeyEvent* event) {
  // Qt's codes of printable keys are their character codes, as the list's are.
  if (list.OnKeyPress(event->key())) {
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

// Rebuilds the view from the list and keeps the operator's column widths when the column count is
// unchanged. For example, if 3 columns are shown and column 1 was widened to 200, a reset with 3
// columns keeps 200. If the list now has 4 columns, every width comes from the list.
// shownColumnCount starts at -1, so the first reset always uses the list's widths.
void QtReportCtrlWidget::OnRowsReset() {
  QHeaderView* header = horizontalHeader();
  const int columns = list.GetColumnCount();
  // A model reset gives every section its default size again; keep what the
  // operator has set unless the columns themselves changed.
  const bool sameColumns = columns == shownColumnCount;
  std::vector<int> widths;
  if (sameColumns) {
    for (int c = 0; c < columns; ++c) widths.push_back(header->sectionSize(c));
  }

  // The reset, selection and focus changes below emit signals that would otherwise call
  // TakeSelection and TakeFocus and write back to the list.
  syncing = true;
  itemModel->Reset();
  ApplyStyle();
  for (int c = 0; c < columns; ++c)
    header->resizeSection(c, sameColumns ? widths[c] : list.GetColumn(c).width);
  shownColumnCount = columns;

  QItemSelection selection;
  if (columns > 0) {
    for (int row : list.GetSelectedRows())
      selection.select(itemModel->index(row, 0), itemModel->index(row, columns - 1));
  }
  // ClearAndSelect replaces the whole selection, so an empty selection clears it.
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  ShowFocus();
  ShowSortIndicator();
  syncing = false;
}

// The row is always repainted. The selection and focus are copied only when the change did not
// come from this widget, to avoid echoing it back.
void QtReportCtrlWidget::OnRowChanged(int row) {
  itemModel->RowChanged(row);
  if (syncing) return;
  syncing = true;
  ShowSelectionOf(row);
  ShowFocus();
  syncing = false;
}

void QtReportCtrlWidget::ApplyStyle() {
  setShowGrid(list.GetExtendedStyle().gridLines);
  setSelectionMode(list.IsSingleSelection() ? QAbstractItemView::SingleSelection
                                            : QAbstractItemView::ExtendedSelection);
}

void QtReportCtrlWidget::ShowSelectionOf(int row) {
  if (row < 0 || row >= list.GetItemCount() || list.GetColumnCount() == 0) return;
  bool selected = list.IsSelected(row);
  // Selecting an already matching row is skipped, so no selection signal is emitted.
  if (selected == selectionModel()->isRowSelected(row)) return;
  auto command =
      (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows;
  selectionModel()->select(itemModel->index(row, 0), command);
}

void QtReportCtrlWidget::ShowFocus() {
  int row = list.GetFocusedRow();
  QModelIndex current = selectionModel()->currentIndex();
  // A focused row of -1 clears Qt's current index.
  if (row < 0) {
    if (current.isValid()) selectionModel()->clearCurrentIndex();
  } else if (!current.isValid() || current.row() != row) {
    // NoUpdate moves the current index without changing the selection.
    selectionModel()->setCurrentIndex(itemModel->index(row, 0), QItemSelectionModel::NoUpdate);
  }
}

void QtReportCtrlWidget::ShowSortIndicator() {
  QHeaderView* header = horizontalHeader();
  int column = list.GetSortedColumn();
  // A sorted column of -1 hides the arrow.
  header->setSortIndicatorShown(column >= 0);
  if (column >= 0)
    header->setSortIndicator(column, list.IsSortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void QtReportCtrlWidget::TakeSelection(const QItemSelection& selected, const QItemSelection& deselected) {
  if (syncing) return;
  syncing = true;
  for (const QItemSelectionRange& range : deselected) {
    for (int row = range.top(); row <= range.bottom(); ++row) {
      // A row in a deselected range can still be selected in the model. Only rows that are no
      // longer selected are cleared in the list.
      if (!selectionModel()->isRowSelected(row)) list.SetSelected(row, false);
    }
  }
  for (const QItemSelectionRange& range : selected) {
    for (int row = range.top(); row <= range.bottom(); ++row) list.SetSelected(row, true);
  }
  syncing = false;
}

void QtReportCtrlWidget::TakeFocus(const QModelIndex& current) {
  if (syncing) return;
  syncing = true;
  // An invalid current index is passed to the list as -1.
  list.SetFocusedRow(current.isValid() ? current.row() : -1);
  syncing = false;
}
