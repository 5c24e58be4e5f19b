#pragma once
// Ctrl-C for veyractl. SIGINT is taken by a watcher thread instead of ending
// the process, so a long command stops as its dialog's Cancel does (between
// users or readers) and leaves the store as the dialog leaves it. A command
// that has no Cancel ends at once with 130, as the signal itself would end it.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

constexpr int EXIT_INTERRUPTED = 130;

class CCliInterrupt {
 public:
  // Blocks SIGINT in this thread and so in every thread started after it:
  // construct before any other thread exists.
  CCliInterrupt();
  ~CCliInterrupt();
  CCliInterrupt(const CCliInterrupt&) = delete;
  CCliInterrupt& operator=(const CCliInterrupt&) = delete;

  // Runs on the watcher thread at each Ctrl-C; an empty one ends the process.
  void SetHandler(std::function<void()> handler);
  bool Interrupted() const { return interrupted.load(); }

 private:
  void Watch();

  std::mutex lock;
  std::function<void()> handler;
  std::atomic<bool> interrupted{false};
  std::atomic<bool> stopping{false};
  std::thread watcher;
};
