#pragma once
// A process holding the single-instance lock as a running VeyraControl does.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/instance_lock.h"

// Holds the lock until destroyed.
class ConsoleHoldingTheLock {
 public:
  // `runtimeDirectory`: the console's own XDG_RUNTIME_DIR (a login other than the test's).
  explicit ConsoleHoldingTheLock(const std::string& runtimeDirectory = {}) {
    // Close-on-exec keeps the pipes out of the veyractl runs.
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) return;
    child = fork();
    if (child == 0) {
      close(release[1]);  // else the end of the test never reads as end of file here
      close(ready[0]);
      if (!runtimeDirectory.empty()) setenv("XDG_RUNTIME_DIR", runtimeDirectory.c_str(), 1);
      CInstanceLock lock;
      char held = lock.Acquire() ? 'y' : 'n';
      if (write(ready[1], &held, 1) != 1) _exit(1);
      char ignored;
      while (read(release[0], &ignored, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char answer = 0;
    holding = child > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
  }
  ~ConsoleHoldingTheLock() {
    close(release[1]);
    close(ready[0]);
    if (child > 0) waitpid(child, nullptr, 0);
  }
  bool Holding() const { return holding; }

 private:
  int ready[2] = {-1, -1};
  int release[2] = {-1, -1};
  pid_t child = -1;
  bool holding = false;
};
