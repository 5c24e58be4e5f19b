#pragma once
// Message boxes as Qt dialogs. A box asked for by a worker thread is shown on
// the UI thread while the worker waits: by the event loop, or by the UI
// thread itself while it waits for that worker to end.
#include <QObject>
#include <QWidget>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "platform/message_box.h"
#include "ui/dialog_worker.h"

int ShowQtMessageBox(QWidget* parent, const std::u16string& text, const std::u16string& caption,
                     MessageBoxIcon icon, MessageBoxButtons buttons);

class QtMessageBoxes : public IMessageBoxes, public IWorkerWaitService {
 public:
  QtMessageBoxes();
  ~QtMessageBoxes() override;
  int Show(const std::u16string& text, const std::u16string& caption, MessageBoxIcon icon,
           MessageBoxButtons buttons) override;
  // Under a busy cursor once the wait is not over at once.
  void ServeUntil(const std::function<bool()>& ended, bool keepPainting) override;
  void Wake() override;

 private:
  struct Request {
    const std::u16string& text;
    const std::u16string& caption;
    MessageBoxIcon icon;
    MessageBoxButtons buttons;
    int answer = ID_OK;
    bool answered = false;
  };
  // UI thread; `held` is locked on entry and on return.
  void ServeRequests(std::unique_lock<std::mutex>& held);

  IMessageBoxes* previous = nullptr;
  IWorkerWaitService* previousWaitService = nullptr;
  QObject uiThread;  // queued serving calls die with this object
  std::mutex lock;   // guards requests and their answers
  std::condition_variable changed;
  std::deque<Request*> requests;
};
