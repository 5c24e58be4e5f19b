#pragma once
// The one background worker of a dialog: a new one starts only after the
// previous one has ended. The worker reports by posting to its dialog.
#include <atomic>
#include <functional>
#include <thread>

class CDialogWorker {
 public:
  CDialogWorker() = default;
  ~CDialogWorker() { Join(); }
  CDialogWorker(const CDialogWorker&) = delete;
  CDialogWorker& operator=(const CDialogWorker&) = delete;

  // Waits for the previous worker, then starts `work`. False when the thread
  // could not be created.
  bool Start(std::function<void()> work);
  // Waits until the worker has ended (no-op without one).
  void Join();
  bool Exists() const { return thread.joinable(); }

 private:
  std::thread thread;
};
