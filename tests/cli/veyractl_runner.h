#pragma once
// Runs the real veyractl (built beside the test binary) as a child process.
// The child inherits the environment, so it sees the test's XDG directories:
// the same port map, settings file, record files and lock.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paths.h"

extern char** environ;

struct VeyractlRun {
  int exitCode = -1;
  int killedBy = 0;  // the signal that ended it, 0 when it exited
  std::string out;
  std::string err;
};

class VeyractlProcess {
 public:
  // Output files go to `scratch` (a directory of the test's own).
  VeyractlProcess(const std::vector<std::string>& args, const std::string& scratch)
      : outPath(scratch + "/veyractl.out"), errPath(scratch + "/veyractl.err") {
    std::vector<std::string> argv = {ExecutableDirectory() + "veyractl"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t spawned = -1;
    if (posix_spawn(&spawned, pointers[0], &actions, nullptr, pointers.data(), environ) != 0) spawned = -1;
    pid = spawned;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~VeyractlProcess() { Wait(); }
  VeyractlProcess(const VeyractlProcess&) = delete;
  VeyractlProcess& operator=(const VeyractlProcess&) = delete;

  // Thread-safe; for Ctrl-C.
  void Signal(int signal) const {
    if (pid_t child = pid; child > 0) kill(child, signal);
  }

  VeyractlRun Wait() {
    if (pid_t child = pid; child > 0) {
      int status = 0;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      result.killedBy = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      result.out = Slurp(outPath);
      result.err = Slurp(errPath);
      pid = -1;
    }
    return result;
  }

 private:
  static std::string Slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::string outPath, errPath;
  std::atomic<pid_t> pid{-1};  // Signal reads it from another thread
  VeyractlRun result;
};

inline VeyractlRun RunVeyractl(const std::vector<std::string>& args, const std::string& scratch) {
  return VeyractlProcess(args, scratch).Wait();
}
