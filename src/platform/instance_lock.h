#pragma once
// The single-instance guard shared by every program that opens the record
// files: an flock held on a per-user lock file until the holder ends.
#include <string>

class CInstanceLock {
 public:
  explicit CInstanceLock(std::string name = "KT418_QUANDEL_VEYRA_CONTROL");
  ~CInstanceLock();
  CInstanceLock(const CInstanceLock&) = delete;
  CInstanceLock& operator=(const CInstanceLock&) = delete;

  // True when this process now holds the lock; false when another holds it
  // (or the lock file cannot be made).
  bool Acquire();
  bool Held() const { return fd >= 0; }
  const std::string& Path() const { return path; }

 private:
  std::string path;
  int fd = -1;
};
