/*
 * Tests two Qt adapters over plain widget models: QtReportCtrlWidget showing a CReportCtrl, and
 * QtEditLogField feeding a CEditLog into a QPlainTextEdit. Changes made on either side are checked
 * on the other, covering sorting, selection, check boxes and the space key. Log text is added from
 * worker threads and waited for through the event loop, since it reaches the field only as events
 * are processed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <thread>

#include "qt/edit_log_field.h"
#include "qt/qt_text.h"
#include "qt/report_ctrl_widget.h"
#include "support/mouse_click.h"
#include "ui/widgets/edit_log.h"
#include "ui/widgets/report_ctrl.h"

namespace {

// Runs the event loop until `done` holds; false after three seconds.
bool ProcessEventsUntil(const std::function<bool()>& done) {
  // The three seconds keep a broken path from hanging the run.
  QDeadlineTimer deadline(3000);
  QTimer wakeUp;
  // The 10 ms timer wakes the waiting processEvents, so done is checked again even when no other
  // event comes.
  wakeUp.start(10);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// The view's own delegate, asked where it draws a cell's check box.
class ProbeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Builds the style option the way the view would draw the cell and asks the style where the
  // check indicator goes, so the test clicks the box's real spot under any style.
  QRect CheckBoxRect(const QAbstractItemView& view, const QModelIndex& index) const {
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.rect = view.visualRect(index);
    initStyleOption(&option, index);
    return view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view);
  }
};

class ReportCtrlWidgetTest : public testing::Test {
 protected:
  void SetUp() override {
    // Column widths 65, 105 and 110 become the header's section sizes.
    list.InsertColumn(0, u"No", REPORT_ALIGN_CENTER, 65);
    list.InsertColumn(1, u"UserID", REPORT_ALIGN_CENTER, 105);
    list.InsertColumn(2, u"Name", REPORT_ALIGN_CENTER, 110);
    // Decimal sorting orders the ids as 9, 10, 20, 100 rather than as text (10, 100, 20, 9).
    list.SetColumnKind(1, REPORT_KIND_DECIMAL);
    list.SetExtendedStyle({.gridLines = true, .checkBoxes = true});
    const char16_t* ids[] = {u"10", u"100", u"9", u"20"};
    const char16_t* names[] = {u"Ann", u"Ben", u"Cy", u"Di"};
    for (int i = 0; i < 4; ++i) {
      // Column 0 is left empty; the No values checked after sorting are not taken from these
      // texts.
      list.InsertItem(i, u"");
      list.SetItemText(i, 1, ids[i]);
      list.SetItemText(i, 2, names[i]);
    }
    widget.resize(400, 300);
    // The probe delegate becomes the one that draws, so its check box rectangle matches the
    // painted one.
    widget.setItemDelegate(&delegate);
    widget.show();
  }

  QString Shown(int row, int column) { return widget.model()->index(row, column).data().toString(); }

  // Clicks the middle of the section, in header viewport coordinates, so a scrolled or resized
  // header still hits the right column.
  void ClickHeader(int column) {
    QHeaderView* header = widget.horizontalHeader();
    int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    Click(header->viewport(), QPoint(x, header->height() / 2));
  }

  CReportCtrl list;
  ProbeDelegate delegate;
  // Declared after the list, so the widget is built over an existing list and destroyed before it.
  QtReportCtrlWidget widget{list};
};

TEST_F(ReportCtrlWidgetTest, ShowsTheListAndSortsOnHeaderClicks) {
  ASSERT_EQ(widget.model()->rowCount(), 4);
  EXPECT_EQ(widget.model()->headerData(1, Qt::Horizontal).toString(), "UserID");
  EXPECT_EQ(Shown(2, 2), "Cy");
  EXPECT_TRUE(widget.showGrid());
  EXPECT_EQ(widget.horizontalHeader()->sectionSize(1), 105);
  // This width must survive the row added later.
  widget.horizontalHeader()->resizeSection(2, 150);  // the operator widens a column

  ClickHeader(1);
  EXPECT_EQ(list.GetSortedColumn(), 1);
  EXPECT_EQ(Shown(0, 1) + "," + Shown(1, 1) + "," + Shown(2, 1) + "," + Shown(3, 1), "9,10,20,100");
  // After sorting the No column reads 1 to 4 in the new display order.
  EXPECT_EQ(Shown(0, 0) + Shown(1, 0) + Shown(2, 0) + Shown(3, 0), "1234");
  EXPECT_EQ(widget.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

  // A second click on the same header reverses the order.
  ClickHeader(1);
  EXPECT_EQ(Shown(0, 1), "100");
  EXPECT_EQ(widget.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

  // Rows added later appear; the operator's column width stays.
  list.InsertItem(4, u"5");
  list.SetItemText(4, 2, u"Ed");
  EXPECT_EQ(Shown(4, 2), "Ed");
  EXPECT_EQ(widget.horizontalHeader()->sectionSize(2), 150);
  // Adding a row ends the sorted state, so the header no longer shows an indicator.
  EXPECT_FALSE(widget.horizontalHeader()->isSortIndicatorShown());
}

TEST_F(ReportCtrlWidgetTest, SelectionGoesBothWays) {
  list.SetSelected(1, true);
  EXPECT_TRUE(widget.selectionModel()->isRowSelected(1));

  // selectRow is the widget-side change, and the list must report row 3 as both selected and
  // focused.
  widget.selectRow(3);  // as a click on the row does
  EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{3});
  EXPECT_EQ(list.GetFocusedRow(), 3);
}

TEST_F(ReportCtrlWidgetTest, ClickingACheckBoxMakesItsRowTheOnlySelectedOne) {
  list.SetSelected(0, true);
  list.SetSelected(1, true);
  list.SetSelected(3, true);

  QModelIndex cell = widget.model()->index(2, 0);
  QRect box = delegate.CheckBoxRect(widget, cell);
  ASSERT_TRUE(box.isValid());
  // Clicking the box ticks row 2 and clears the earlier selection of rows 0, 1 and 3, leaving row
  // 2 as the only selected and focused row.
  Click(widget.viewport(), box.center());

  EXPECT_TRUE(list.GetCheck(2));
  EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{2});
  EXPECT_EQ(list.GetFocusedRow(), 2);
  EXPECT_EQ(widget.selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(widget.model()->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST_F(ReportCtrlWidgetTest, SpaceKeyTogglesNothing) {
  list.SetSelected(1, true);
  list.SetFocusedRow(1);
  widget.setFocus();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  // Press and release go straight to the widget, as a typed space would, and must neither tick the
  // focused row nor change the selection.
  QApplication::sendEvent(&widget, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
  QApplication::sendEvent(&widget, &release);

  EXPECT_FALSE(list.GetCheck(1));
  EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{1});
}

class EditLogFieldTest : public testing::Test {
 protected:
  void SetUp() override {
    edit.resize(300, 150);
    edit.show();
  }

  // The thread is joined before returning, so AddText has finished on another thread; the field
  // shows the text only after events are processed.
  void AddFromWorker(const std::u16string& text) {
    std::thread worker([&] { log.AddText(text, false); });
    worker.join();
  }

  QPlainTextEdit edit;
  // A short interval, compared with the 60000 in the follow test below.
  CEditLog log{50};
  // Made a child of the edit, so the edit owns and deletes it.
  QtEditLogField* field = new QtEditLogField(&edit, log);  // a child of the edit
};

// The interval is far beyond the wait: only the view-follows path can write.
TEST(EditLogFieldFollowTest, TextFromAWorkerThreadReachesTheFieldAtOnceWhileTheViewIsAtTheEnd) {
  QPlainTextEdit edit;
  edit.resize(300, 150);
  edit.show();
  // With an interval this long, timed writes cannot happen during the wait, so text that arrives
  // must have come by the path taken while the view is at its end.
  CEditLog log(60000);
  new QtEditLogField(&edit, log);
  EXPECT_TRUE(edit.isReadOnly());

  for (int batch = 0; batch < 2; ++batch) {
    std::thread worker([&log] {
      for (int i = 0; i < 50; ++i) log.AddText(u"line " + std::u16string(1, u'0' + i % 10) + u"\n", true);
    });
    worker.join();
    // The trailing newline leaves an empty last block, so 50 lines give 51 blocks and 100 lines
    // give 101.
    ASSERT_TRUE(ProcessEventsUntil([&] { return edit.blockCount() == 50 * (batch + 1) + 1; })) << batch;
  }
  EXPECT_EQ(edit.document()->findBlockByNumber(0).text(), "line 0");
  EXPECT_EQ(edit.document()->findBlockByNumber(99).text(), "line 9");
  EXPECT_GT(edit.verticalScrollBar()->maximum(), 0);
  // The scroll bar is at its maximum, so the view followed the new text.
  EXPECT_EQ(edit.verticalScrollBar()->value(), edit.verticalScrollBar()->maximum());
}

TEST_F(EditLogFieldTest, ScrolledUpViewAndSelectionStayWhereTheOperatorLeftThem) {
  QString lines;
  for (int i = 0; i < 200; ++i) lines += QString("line %1\n").arg(i);
  edit.setPlainText(lines);
  QTextCursor selection(edit.document());
  selection.setPosition(40);
  // Anchor at 40 and caret at 25, so both ends of a backward selection are checked.
  selection.setPosition(25, QTextCursor::KeepAnchor);  // caret on the left
  edit.setTextCursor(selection);
  edit.verticalScrollBar()->setValue(10);

  // The CRLF ending comes out as a single newline in the field.
  AddFromWorker(u"appended\r\n");
  ASSERT_TRUE(ProcessEventsUntil([&] { return edit.toPlainText().endsWith("appended\n"); }));
  // Scroll position, anchor and caret are all unchanged, and updates were enabled again after the
  // append.
  EXPECT_EQ(edit.verticalScrollBar()->value(), 10);
  EXPECT_EQ(edit.textCursor().anchor(), 40);
  EXPECT_EQ(edit.textCursor().position(), 25);
  EXPECT_TRUE(edit.updatesEnabled());
}

}  // namespace
