#include "store/bounded_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

ChildOutcome RunBounded(const std::function<int(int outFd)>& work, std::chrono::milliseconds limit,
                        const std::function<void(std::string_view line)>& onLine) {
  ChildOutcome outcome;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return outcome;
  pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return outcome;
  }
  if (child == 0) {
    // A parent killed meanwhile takes the child along (it may hold the parent's lock).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(fds[0]);
    _exit(work(fds[1]));
  }
  close(fds[1]);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + limit;
  std::string pending;
  char chunk[65536];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      outcome.timedOut = true;
      break;
    }
    pollfd waitFor{fds[0], POLLIN, 0};
    int ready = poll(&waitFor, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;  // the deadline check ends it
    ssize_t n = read(fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the child closed its end: it is ending
    pending.append(chunk, static_cast<size_t>(n));
    size_t start = 0;
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
      if (onLine) onLine(std::string_view(pending).substr(start, end - start));
    pending.erase(0, start);
  }
  close(fds[0]);
  if (outcome.timedOut) kill(child, SIGKILL);
  int status = 0;
  // After the pipe's end only the exit is left; a child that closed its end
  // early and then hangs is bounded by a second wait on the same deadline.
  while (waitpid(child, &status, outcome.timedOut ? 0 : WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(child, SIGKILL);
      outcome.timedOut = true;
    } else {
      pollfd none{-1, 0, 0};
      poll(&none, 0, 5);
    }
  }
  if (!pending.empty() && onLine && !outcome.timedOut) onLine(pending);
  outcome.finished = !outcome.timedOut && WIFEXITED(status);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}
