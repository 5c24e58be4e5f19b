#pragma once
// Binds a CEditLog to a read-only QPlainTextEdit: the field operations on
// the edit, the flush notification as a queued call and the delay as a
// QTimer, both delivered on the thread that owns the edit (the UI thread).
#include <QObject>
#include <QTimer>

#include "ui/widgets/edit_log.h"

class QPlainTextEdit;

class QtEditLogField : public QObject, public IEditLogField, public IEditLogHost {
  Q_OBJECT
 public:
  // Attaches the log to the edit; the log must outlive this binding, which by
  // default is a child of the edit and goes with it.
  QtEditLogField(QPlainTextEdit* edit, CEditLog& log);
  ~QtEditLogField() override;

  int TextLength() override;
  void GetSelection(int& start, int& end) override;
  int CaretPosition() override;
  bool IsScrolledToBottom() override;
  int FirstVisibleLine() override;
  void SetSelection(int anchor, int caret) override;
  void ReplaceSelection(const std::u16string& text) override;
  void ScrollToLine(int firstVisibleLine) override;
  void SetRepaint(bool on) override;

  void PostFlushNotification() override;
  void StartTimer(int ms) override;
  void StopTimer() override;

 private:
  QPlainTextEdit* edit;
  CEditLog& log;
  QTimer timer;
};
