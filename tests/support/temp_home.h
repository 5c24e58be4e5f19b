#pragma once
// Gives a test its own config, data and runtime directories (and with them
// its own COMn port map), removed again at the end.
#include <stdlib.h>

#include <filesystem>
#include <string>

class ScopedTempHome {
 public:
  ScopedTempHome() {
    char pattern[] = "/tmp/veyra-test-XXXXXX";
    root = mkdtemp(pattern);
    Set("XDG_CONFIG_HOME", root + "/config");
    Set("XDG_DATA_HOME", root + "/data");
    Set("XDG_RUNTIME_DIR", root + "/run");
    std::filesystem::create_directories(root + "/run");
  }
  ~ScopedTempHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_RUNTIME_DIR");
  }
  ScopedTempHome(const ScopedTempHome&) = delete;
  ScopedTempHome& operator=(const ScopedTempHome&) = delete;

  const std::string& Root() const { return root; }

 private:
  static void Set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
  std::string root;
};
