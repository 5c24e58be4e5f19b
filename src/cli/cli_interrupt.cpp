/*
 * Turns SIGINT into a call on a watcher thread. The constructor blocks the signal and starts the
 * thread, which waits in sigwait and runs the current handler under the mutex, or exits with 130
 * when none is set.
 */
#include "cli/cli_interrupt.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>

namespace {

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

CCliInterrupt::CCliInterrupt() {
  const sigset_t set = InterruptSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  watcher = std::thread([this] { Watch(); });
}

CCliInterrupt::~CCliInterrupt() {
  stopping = true;
  // The watcher sleeps in sigwait, so the destructor wakes it with SIGINT itself, and stopping
  // makes it return.
  pthread_kill(watcher.native_handle(), SIGINT);
  watcher.join();
}

void CCliInterrupt::SetHandler(std::function<void()> newHandler) {
  std::lock_guard<std::mutex> guard(lock);
  handler = std::move(newHandler);
}

void CCliInterrupt::Watch() {
  const sigset_t set = InterruptSet();
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) continue;
    if (stopping) return;
    interrupted = true;
    std::lock_guard<std::mutex> guard(lock);
    if (!handler) {
      std::fflush(stderr);
      std::_Exit(EXIT_INTERRUPTED);
    }
    handler();
  }
}
