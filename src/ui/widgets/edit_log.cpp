/*
 * Buffers log text that may come from any thread and writes it into an edit field on the window
 * thread. AddText appends under `lock` and asks the host for one flush notification at a time.
 * OnNotification writes only if the operator sits at the end of the text; otherwise it starts a
 * timer whose OnTimer forces the write while keeping the selection and scroll position.
 * pendingText, host and notificationPosted are shared under the lock, while field and timerRunning
 * belong to the window thread.
 */
#include "ui/widgets/edit_log.h"

#include <cstdlib>

void CEditLog::Attach(IEditLogField& newField, IEditLogHost& newHost) {
  Detach();
  field = &newField;
  // `host` is set under the lock because AddText reads it from other threads.
  std::lock_guard<std::mutex> guard(lock);
  host = &newHost;
  // Text added while detached is announced now, so it does not wait for the next AddText.
  if (!pendingText.empty()) {
    host->PostFlushNotification();
    notificationPosted = true;
  }
}

void CEditLog::Detach() {
  if (timerRunning && host != nullptr) host->StopTimer();
  timerRunning = false;
  field = nullptr;
  std::lock_guard<std::mutex> guard(lock);
  host = nullptr;
  // A notification still on its way finds the pane detached; the next
  // attach must be able to post again.
  notificationPosted = false;
}

void CEditLog::AddText(std::u16string_view text, bool convertLineEnds) {
  if (text.empty()) return;
  std::lock_guard<std::mutex> guard(lock);
  if (convertLineEnds) {
    for (char16_t c : text) {
      // With convertLineEnds, "a\nb" becomes "a\r\nb".
      if (c == u'\n') pendingText += u'\r';
      pendingText += c;
    }
  } else {
    pendingText.append(text);
  }
  // Only one notification is outstanding at a time; Flush clears the flag so the next AddText
  // posts again.
  if (!notificationPosted && host != nullptr) {
    host->PostFlushNotification();
    notificationPosted = true;
  }
}

void CEditLog::Clear() {
  {
    std::lock_guard<std::mutex> guard(lock);
    pendingText.clear();
  }
  if (field == nullptr) return;
  field->SetSelection(0, field->TextLength());
  field->ReplaceSelection(std::u16string());
}

bool CEditLog::Flush(bool force) {
  if (field == nullptr) return false;
  std::u16string text;
  {
    std::lock_guard<std::mutex> guard(lock);
    // The text is copied out and the lock released, so writers are not blocked while the field is
    // updated.
    text = pendingText;
    notificationPosted = false;
  }
  if (text.empty()) return true;

  int start = 0, end = 0;
  field->GetSelection(start, end);
  int length = field->TextLength();
  // The operator is not reading elsewhere here: no selection, caret at the end and view at the
  // bottom.
  if (start == end && end == length && field->IsScrolledToBottom()) {
    InsertAtEnd(length, text);  // the view follows the new text
  } else if (!force) {
    return false;
  } else {
    field->SetRepaint(false);
    int firstLine = field->FirstVisibleLine();
    bool caretAtStart = false;
    // The ends are passed back in the order that matches which end the caret was nearer, so the
    // selection keeps its direction.
    if (start != end) {
      int caret = field->CaretPosition();
      caretAtStart = std::abs(caret - start) < std::abs(caret - end);
    }
    InsertAtEnd(length, text);
    if (caretAtStart)
      field->SetSelection(end, start);
    else
      field->SetSelection(start, end);
    field->ScrollToLine(firstLine);
    field->SetRepaint(true);
  }

  // Only what was written goes: text added meanwhile stays for the next flush.
  std::lock_guard<std::mutex> guard(lock);
  // Erasing by length removes exactly what was written, even if more text arrived meanwhile.
  pendingText.erase(0, text.size());
  return true;
}

void CEditLog::OnNotification() {
  if (field == nullptr) return;
  // A deferred flush retries on the timer, which is started only once.
  if (!Flush(false) && !timerRunning) {
    host->StartTimer(interval);
    timerRunning = true;
  }
}

void CEditLog::OnTimer() {
  if (field == nullptr) return;
  // Forced flushes fail only without a field, so the timer stops after the first tick that writes.
  if (Flush(true)) {
    host->StopTimer();
    timerRunning = false;
  }
}

void CEditLog::InsertAtEnd(int textLength, const std::u16string& text) {
  field->SetSelection(textLength, textLength);
  field->ReplaceSelection(text);
}
