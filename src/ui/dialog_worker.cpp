#include "ui/dialog_worker.h"

#include <system_error>

bool CDialogWorker::Start(std::function<void()> work) {
  Join();
  try {
    thread = std::thread(std::move(work));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void CDialogWorker::Join() {
  if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
}
