#pragma once
// Runs the Qt event loop until a condition holds, for view tests whose
// workers report through queued messages.
#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <functional>

// False after the safety deadline (a hung worker), never a speed check.
inline bool ProcessUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
  QTimer tick;  // wakes the loop so the condition is looked at again
  tick.start(20);
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}
