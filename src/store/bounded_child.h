#pragma once
// Work on a file that may be damaged, done in a child process with a time
// limit: the engine's verifier and salvager read whatever the pages say, and
// a damaged file can make them crash or loop. The parent survives either.
// The child runs no more than the engine's C calls, malloc and stdio, which
// glibc keeps usable after a fork of a threaded process.
#include <chrono>
#include <functional>
#include <string_view>

struct ChildOutcome {
  bool finished = false;  // exited by itself, within the limit
  int exitCode = -1;
  bool timedOut = false;
};

// Runs work(outFd) in a forked child whose exit code is work's result; each
// line the child writes to outFd reaches onLine (without its line end).
ChildOutcome RunBounded(const std::function<int(int outFd)>& work, std::chrono::milliseconds limit,
                        const std::function<void(std::string_view line)>& onLine = {});
