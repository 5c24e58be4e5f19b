// A worker that asks for a message box while the UI thread waits for it to
// end: the UI thread shows the box during the wait, so neither waits forever.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QCursor>
#include <QGuiApplication>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "qt/qt_message_boxes.h"
#include "qt/qt_text.h"
#include "ui/dialog_worker.h"

namespace {

// Ends the process when the guarded steps hang: a deadlock cannot be
// recovered from inside the test.
class HangGuard {
 public:
  explicit HangGuard(const char* what) {
    guard = std::thread([this, what] {
      std::unique_lock<std::mutex> held(lock);
      if (!released.wait_for(held, std::chrono::seconds(20), [this] { return done; })) {
        std::fprintf(stderr, "hung: %s\n", what);
        std::abort();
      }
    });
  }
  ~HangGuard() {
    {
      std::lock_guard<std::mutex> held(lock);
      done = true;
    }
    released.notify_all();
    guard.join();
  }

 private:
  std::mutex lock;
  std::condition_variable released;
  bool done = false;
  std::thread guard;
};

// Answers every box that comes up with `button` and remembers its text.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(QMessageBox::StandardButton button) {
    QObject::connect(&poll, &QTimer::timeout, [this, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->button(button)) return;
      texts << box->text();
      box->button(button)->click();
    });
    poll.start(10);
  }
  QStringList texts;

 private:
  QTimer poll;
};

TEST(WorkerMessageBoxTest, UiThreadWaitingForTheWorkerShowsTheBoxItAsksFor) {
  QtMessageBoxes boxes;
  BoxAnswerer answerer(QMessageBox::No);
  int answer = 0;
  {
    HangGuard guard("a worker's message box while the UI thread joins it");
    CDialogWorker worker;
    ASSERT_TRUE(worker.Start([&] {
      answer = ShowMessageBox(u"Fail in sending a command packet.", u"Communication Error", MB_ICON_WARNING,
                              MB_BUTTONS_YES_NO);
    }));
    worker.Join();  // the UI thread, as a Cancel or a closing dialog does
  }
  EXPECT_EQ(answer, ID_NO);
  EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("Fail in sending a command packet.")});
}

TEST(WorkerMessageBoxTest, EventLoopShowsTheBoxWhileNobodyWaitsForTheWorker) {
  QtMessageBoxes boxes;
  BoxAnswerer answerer(QMessageBox::Ok);
  bool finished = false;
  HangGuard guard("a worker's message box from the event loop");
  CDialogWorker worker;
  ASSERT_TRUE(worker.Start([&] {
    ShowMessageBox(u"Please check connection with the device.", u"Communication Error", MB_ICON_WARNING);
    QMetaObject::invokeMethod(qApp, [&] { finished = true; }, Qt::QueuedConnection);
  }));
  while (!finished) QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  worker.Join();
  EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("Please check connection with the device.")});
}

// A window has closed while its worker waits for a reader: the others go on
// painting under a busy cursor until the worker ends, and take no input.
TEST(WorkerMessageBoxTest, WaitAfterACloseKeepsTheOtherWindowsPainting) {
  QtMessageBoxes boxes;
  HangGuard guard("a wait that keeps painting");
  std::atomic<bool> release{false};
  bool timerRan = false;
  bool busyMeanwhile = false;
  CDialogWorker worker;
  ASSERT_TRUE(worker.Start([&] {
    while (!release.load()) std::this_thread::yield();
  }));
  // Runs only if the UI thread keeps serving its events during the wait.
  QTimer::singleShot(0, [&] {
    timerRan = true;
    const QCursor* cursor = QGuiApplication::overrideCursor();
    busyMeanwhile = cursor && cursor->shape() == Qt::WaitCursor;
    release = true;
  });
  worker.Join(true);
  EXPECT_TRUE(timerRan);
  EXPECT_TRUE(busyMeanwhile);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
