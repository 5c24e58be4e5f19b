/*
 * Shows message boxes as QMessageBox. When asked from another thread, the work is handed to the UI
 * thread. QtMessageBoxes installs itself as the process-wide box service and worker-wait service,
 * and restores the previous ones on destruction. A worker's Show queues a Request and sleeps on
 * `changed`. The UI thread answers the request either from a queued call or from ServeUntil while
 * it waits for that worker.
 */
#include "qt/qt_message_boxes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QThread>

#include "qt/qt_text.h"

int ShowQtMessageBox(QWidget* parent, const std::u16string& text, const std::u16string& caption,
                     MessageBoxIcon icon, MessageBoxButtons buttons) {
  auto show = [&]() -> int {
    QMessageBox box(parent);
    // An empty caption falls back to the application title.
    box.setWindowTitle(ToQString(caption.empty() ? ApplicationTitle() : caption));
    // The texts carry Windows line ends.
    box.setText(ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    switch (icon) {
      case MB_ICON_INFORMATION: box.setIcon(QMessageBox::Information); break;
      case MB_ICON_WARNING: box.setIcon(QMessageBox::Warning); break;
      case MB_ICON_ERROR: box.setIcon(QMessageBox::Critical); break;
      case MB_ICON_QUESTION: box.setIcon(QMessageBox::Question); break;
      case MB_ICON_NONE: break;
    }
    if (buttons == MB_BUTTONS_YES_NO) {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      return box.exec() == QMessageBox::Yes ? ID_YES : ID_NO;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return ID_OK;
  };
  // Without an application, or on the UI thread, the box is shown directly. Otherwise the caller
  // blocks until the UI thread has shown it and stored the answer.
  if (!qApp || QThread::currentThread() == qApp->thread()) return show();
  int answer = ID_OK;
  QMetaObject::invokeMethod(qApp, [&] { answer = show(); }, Qt::BlockingQueuedConnection);
  return answer;
}

QtMessageBoxes::QtMessageBoxes() {
  // The constructor saves the previous services, and the destructor restores them in reverse
  // order.
  previous = SetMessageBoxes(this);
  previousWaitService = CDialogWorker::SetWaitService(this);
}

QtMessageBoxes::~QtMessageBoxes() {
  CDialogWorker::SetWaitService(previousWaitService);
  SetMessageBoxes(previous);
}

int QtMessageBoxes::Show(const std::u16string& text, const std::u16string& caption, MessageBoxIcon icon,
                         MessageBoxButtons buttons) {
  if (!qApp || QThread::currentThread() == qApp->thread())
    return ShowQtMessageBox(qApp ? QApplication::activeModalWidget() : nullptr, text, caption, icon, buttons);
  // A worker thread: the UI thread shows the box, from its event loop or from
  // a wait for this very worker, whichever comes first.
  Request request{text, caption, icon, buttons};
  // The Request lives on this worker's stack. Its pointer stays valid in the queue because the
  // worker does not return until the request is answered.
  std::unique_lock<std::mutex> held(lock);
  requests.push_back(&request);
  // The queued call runs in uiThread's thread. Whichever comes first, this call or ServeUntil,
  // finds the queue already drained or serves it.
  QMetaObject::invokeMethod(
      &uiThread,
      [this] {
        std::unique_lock<std::mutex> serving(lock);
        ServeRequests(serving);
      },
      Qt::QueuedConnection);
  // This wakes a UI thread blocked in ServeUntil's changed.wait so it serves the new request.
  changed.notify_all();
  // The predicate makes spurious wakeups and answers to other requests go back to waiting.
  changed.wait(held, [&] { return request.answered; });
  return request.answer;
}

void QtMessageBoxes::ServeRequests(std::unique_lock<std::mutex>& held) {
  while (!requests.empty()) {
    Request* request = requests.front();
    requests.pop_front();
    // The lock is released while the box is open, so workers can queue more requests and wait on
    // `changed` in the meantime.
    held.unlock();
    int answer = ShowQtMessageBox(nullptr, request->text, request->caption, request->icon, request->buttons);
    held.lock();
    request->answer = answer;
    request->answered = true;
    changed.notify_all();
  }
}

// Off the UI thread this returns at once. Pending requests are served first, and the busy cursor
// appears only if the wait is not already over.
void QtMessageBoxes::ServeUntil(const std::function<bool()>& ended, bool keepPainting) {
  if (!qApp || QThread::currentThread() != qApp->thread()) return;
  std::unique_lock<std::mutex> held(lock);
  ServeRequests(held);
  if (ended()) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  for (;;) {
    ServeRequests(held);
    if (ended()) break;
    // With keepPainting, non-input events are processed so windows repaint. Wake posts an empty
    // call to end the wait for more events. Otherwise the thread sleeps on `changed` until Wake or
    // a new request notifies it.
    if (keepPainting) {
      held.unlock();
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
      held.lock();
    } else {
      changed.wait(held);
    }
  }
  QGuiApplication::restoreOverrideCursor();
}

void QtMessageBoxes::Wake() {
  { std::lock_guard<std::mutex> guard(lock); }
  changed.notify_all();
  // An event loop waiting for more events looks again.
  QMetaObject::invokeMethod(&uiThread, [] {}, Qt::QueuedConnection);
}
