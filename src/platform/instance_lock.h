#pragma once
// The single-instance guard shared by every program that opens the record
// files: an flock on a lock file in the data folder itself, held from before
// the store opens until after it closes. It guards the files, not the login,
// so a program started from cron or ssh (another runtime folder) still meets
// a running console.
#include <string>

#include "platform/paths.h"

constexpr char INSTANCE_LOCK_NAME[] = "KT418_QUANDEL_VEYRA_CONTROL";

class CInstanceLock {
 public:
  CInstanceLock() = default;
  ~CInstanceLock();
  CInstanceLock(const CInstanceLock&) = delete;
  CInstanceLock& operator=(const CInstanceLock&) = delete;

  // True when this process now holds the lock of `dataDirectory` (ends with
  // '/'); false when another holds it or the lock file cannot be made.
  bool Acquire(const std::string& dataDirectory = DataDirectory());
  bool Held() const { return fd >= 0; }
  const std::string& Path() const { return path; }

 private:
  std::string path;
  int fd = -1;
};
