#pragma once
// The one background worker of a dialog: a new one starts only after the
// previous one has ended. The worker reports by posting to its dialog.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// A worker may itself be waiting for the UI thread (a message box that a
// link asks for) while the UI thread waits for the worker to end. The
// toolkit that shows those boxes serves them during such a wait.
class IWorkerWaitService {
 public:
  virtual ~IWorkerWaitService() = default;
  // Serves the workers' requests until `ended` holds; returns at once when
  // called on a thread that cannot serve them. With `keepPainting` the other
  // windows go on repainting meanwhile (they take no input).
  virtual void ServeUntil(const std::function<bool()>& ended, bool keepPainting) = 0;
  // A worker has ended: ServeUntil looks at `ended` again.
  virtual void Wake() = 0;
};

class CDialogWorker {
 public:
  CDialogWorker() = default;
  ~CDialogWorker() { Join(); }
  CDialogWorker(const CDialogWorker&) = delete;
  CDialogWorker& operator=(const CDialogWorker&) = delete;

  // Waits for the previous worker, then starts `work`. False when the thread
  // could not be created.
  bool Start(std::function<void()> work);
  // Waits until the worker has ended (no-op without one). `keepPainting`
  // after a window has closed over others: they must not look frozen while
  // the worker finishes a reader command that nobody waits for any more.
  void Join(bool keepPainting = false);
  bool Exists() const { return thread.joinable(); }

  // Process-wide, installed by the toolkit; returns the previous one.
  // Without one, Join simply blocks.
  static IWorkerWaitService* SetWaitService(IWorkerWaitService* service);

 private:
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> ended;
};
