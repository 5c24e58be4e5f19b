#pragma once
// A private directory for a target's files, on tmpfs where there is one (the
// fuzzer writes files on every run), made once per process; ends with '/'.
#include <stdlib.h>

#include <string>

inline const std::string& ScratchDirectory(const char* name) {
  static const std::string directory = [name] {
    for (const char* base : {"/dev/shm", "/tmp"}) {
      std::string pattern = std::string(base) + "/veyra-fuzz-" + name + "-XXXXXX";
      if (mkdtemp(pattern.data())) return pattern + "/";
    }
    return std::string("/tmp/");
  }();
  return directory;
}
