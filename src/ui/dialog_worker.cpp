/*
 * Runs each worker on its own std::thread and records its end in a shared flag. Join lets the
 * installed wait service serve the worker's UI requests until that flag is set, and only then
 * joins the thread.
 */
#include "ui/dialog_worker.h"

#include <system_error>

namespace {
std::atomic<IWorkerWaitService*> waitService{nullptr};
}  // namespace

IWorkerWaitService* CDialogWorker::SetWaitService(IWorkerWaitService* service) {
  return waitService.exchange(service);
}

bool CDialogWorker::Start(std::function<void()> work) {
  Join();
  auto done = std::make_shared<std::atomic<bool>>(false);
  try {
    thread = std::thread([work = std::move(work), done] {
      work();
      done->store(true);
      if (IWorkerWaitService* service = waitService.load()) service->Wake();
    });
  } catch (const std::system_error&) {
    return false;
  }
  ended = std::move(done);
  return true;
}

void CDialogWorker::Join(bool keepPainting) {
  // A call from the worker's own thread returns at once, because joining itself could never
  // finish.
  if (!thread.joinable() || thread.get_id() == std::this_thread::get_id()) return;
  if (IWorkerWaitService* service = waitService.load())
    service->ServeUntil([done = ended] { return done->load(); }, keepPainting);
  thread.join();
}
