#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CInstanceLock::~CInstanceLock() {
  if (fd >= 0) close(fd);  // releases the flock
}

bool CInstanceLock::Acquire(const std::string& dataDirectory) {
  if (fd >= 0) return true;
  path = dataDirectory + INSTANCE_LOCK_NAME + ".lock";
  // O_NOFOLLOW: a link planted in a shared folder must not make us create a file elsewhere.
  int handle = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (handle < 0) return false;
  if (flock(handle, LOCK_EX | LOCK_NB) != 0) {
    close(handle);
    return false;
  }
  fd = handle;
  return true;
}
