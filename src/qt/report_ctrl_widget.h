#pragma once
// The report list on screen: a table view over a CReportCtrl. The list holds
// the rows and the rules; this view shows them (grid lines, full-row
// selection, check boxes in the first column) and hands the operator's
// header clicks, check-box clicks and selection back to it.
#include <QAbstractTableModel>
#include <QTableView>

#include "ui/widgets/report_ctrl.h"

// The list's rows as a Qt item model.
class QtReportItemModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  QtReportItemModel(CReportCtrl& list, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Only a check box the operator clicked arrives here.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  void Reset();
  void RowChanged(int row);

 private:
  CReportCtrl& list;
};

class QtReportCtrlWidget : public QTableView, private IReportCtrlObserver {
  Q_OBJECT
 public:
  // The list must outlive the widget.
  explicit QtReportCtrlWidget(CReportCtrl& list, QWidget* parent = nullptr);
  ~QtReportCtrlWidget() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnRowsReset() override;
  void OnRowChanged(int row) override;
  void ApplyStyle();
  void ShowSelectionOf(int row);
  void ShowFocus();
  void ShowSortIndicator();
  void TakeSelection(const QItemSelection& selected, const QItemSelection& deselected);
  void TakeFocus(const QModelIndex& current);

  CReportCtrl& list;
  QtReportItemModel* itemModel;
  int shownColumnCount = -1;
  bool syncing = false;  // set while the view follows the list, so it does not echo
};
