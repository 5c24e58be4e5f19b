#pragma once
// Runs the event loop until `done` holds; false after the safety deadline (a
// net against a hung test, not a speed check).
#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <functional>

inline bool ProcessUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  QTimer tick;  // wakes the loop so the condition is looked at again
  tick.start(20);
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}
