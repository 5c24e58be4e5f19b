#pragma once
// The log pane: worker threads append text at any moment; the text reaches
// the read-only field on the UI thread in batches, without moving the
// operator's view or selection. While the operator reads further up or has
// text selected, new text waits up to one interval.
#include <mutex>
#include <string>
#include <string_view>

// The multi-line read-only text field. Positions count characters of the
// field's own text. UI thread only.
class IEditLogField {
 public:
  virtual ~IEditLogField() = default;
  virtual int TextLength() = 0;
  virtual void GetSelection(int& start, int& end) = 0;  // start <= end
  virtual int CaretPosition() = 0;
  virtual bool IsScrolledToBottom() = 0;
  virtual int FirstVisibleLine() = 0;
  // Selects from anchor to caret; the caret side may be either end.
  virtual void SetSelection(int anchor, int caret) = 0;
  // Replaces the selection by the text, caret after it, and scrolls the caret into view.
  virtual void ReplaceSelection(const std::u16string& text) = 0;
  virtual void ScrollToLine(int firstVisibleLine) = 0;
  virtual void SetRepaint(bool on) = 0;
};

// The UI thread's event loop.
class IEditLogHost {
 public:
  virtual ~IEditLogHost() = default;
  // Any thread; calls CEditLog::OnNotification later on the UI thread.
  virtual void PostFlushNotification() = 0;
  // UI thread; calls CEditLog::OnTimer every ms milliseconds until stopped.
  virtual void StartTimer(int ms) = 0;
  virtual void StopTimer() = 0;
};

class CEditLog {
 public:
  explicit CEditLog(int intervalMs) : interval(intervalMs) {}
  ~CEditLog() { Detach(); }
  CEditLog(const CEditLog&) = delete;
  CEditLog& operator=(const CEditLog&) = delete;

  // UI thread. Text added while detached is written once attached.
  void Attach(IEditLogField& field, IEditLogHost& host);
  void Detach();

  // Any thread. With convertLineEnds every line feed is written as CR LF.
  void AddText(std::u16string_view text, bool convertLineEnds);

  // UI thread. Empties the field and drops the text not yet written.
  void Clear();

  // UI thread. True when the pending text was written (always when forced).
  bool Flush(bool force);
  void OnNotification();
  void OnTimer();

  int Interval() const { return interval; }

 private:
  void InsertAtEnd(int textLength, const std::u16string& text);

  const int interval;
  IEditLogField* field = nullptr;  // UI thread only
  bool timerRunning = false;       // UI thread only

  std::mutex lock;  // guards the three below
  IEditLogHost* host = nullptr;
  std::u16string pendingText;
  bool notificationPosted = false;
};
