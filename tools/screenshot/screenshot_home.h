#pragma once
// What every picture program of the README shares: its one argument, and a
// private home, so a demo's register and port map never touch the user's.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

// The output file named on the command line, or nullptr after the usage line.
inline const char* ScreenshotOutput(int argc, char** argv) {
  if (argc == 2) return argv[1];
  std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
  return nullptr;
}

class ScreenshotHome {
 public:
  ScreenshotHome() {
    char pattern[] = "/tmp/veyra-shot-XXXXXX";
    root = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  }
  ~ScreenshotHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  ScreenshotHome(const ScreenshotHome&) = delete;
  ScreenshotHome& operator=(const ScreenshotHome&) = delete;

 private:
  std::string root;
};
