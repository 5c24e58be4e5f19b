#include "qt/edit_log_field.h"

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "qt/qt_text.h"

QtEditLogField::QtEditLogField(QPlainTextEdit* textEdit, CEditLog& editLog)
    : QObject(textEdit), edit(textEdit), log(editLog) {
  edit->setReadOnly(true);
  edit->setMaximumBlockCount(0);  // no limit: the log never drops old lines
  connect(&timer, &QTimer::timeout, this, [this] { log.OnTimer(); });
  log.Attach(*this, *this);
}

QtEditLogField::~QtEditLogField() { log.Detach(); }

int QtEditLogField::TextLength() { return edit->document()->characterCount() - 1; }

void QtEditLogField::GetSelection(int& start, int& end) {
  QTextCursor cursor = edit->textCursor();
  start = cursor.selectionStart();
  end = cursor.selectionEnd();
}

int QtEditLogField::CaretPosition() { return edit->textCursor().position(); }

// Qt's maximum already has the page taken off.
bool QtEditLogField::IsScrolledToBottom() {
  QScrollBar* bar = edit->verticalScrollBar();
  return bar->value() >= bar->maximum();
}

int QtEditLogField::FirstVisibleLine() { return edit->verticalScrollBar()->value(); }

void QtEditLogField::SetSelection(int anchor, int caret) {
  QTextCursor cursor(edit->document());
  cursor.setPosition(anchor);
  cursor.setPosition(caret, QTextCursor::KeepAnchor);
  edit->setTextCursor(cursor);
}

void QtEditLogField::ReplaceSelection(const std::u16string& text) {
  QTextCursor cursor = edit->textCursor();
  cursor.insertText(ToQString(text));
  edit->setTextCursor(cursor);
  edit->ensureCursorVisible();
  // ensureCursorVisible may leave a partly shown last line, which would not
  // count as the bottom at the next flush and stop the view following.
  if (cursor.atEnd()) edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
}

void QtEditLogField::ScrollToLine(int firstVisibleLine) {
  edit->verticalScrollBar()->setValue(firstVisibleLine);
}

void QtEditLogField::SetRepaint(bool on) { edit->setUpdatesEnabled(on); }

// Called on worker threads: the queued call runs on this object's thread,
// and never after this object is gone.
void QtEditLogField::PostFlushNotification() {
  QMetaObject::invokeMethod(
      this, [this] { log.OnNotification(); }, Qt::QueuedConnection);
}

void QtEditLogField::StartTimer(int ms) { timer.start(ms); }

void QtEditLogField::StopTimer() { timer.stop(); }
