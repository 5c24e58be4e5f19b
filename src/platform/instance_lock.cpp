#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace {

std::string LockDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && access(runtime, W_OK) == 0) return std::string(runtime) + "/";
  return "/tmp/";
}

}  // namespace

CInstanceLock::CInstanceLock(std::string name) {
  std::string directory = LockDirectory();
  // Under the shared /tmp the file name carries the user, so users never block each other.
  path = directory == "/tmp/" ? directory + name + "-" + std::to_string(getuid()) + ".lock"
                              : directory + name + ".lock";
}

CInstanceLock::~CInstanceLock() {
  if (fd >= 0) close(fd);  // releases the flock
}

bool CInstanceLock::Acquire() {
  if (fd >= 0) return true;
  int handle = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (handle < 0) return false;
  if (flock(handle, LOCK_EX | LOCK_NB) != 0) {
    close(handle);
    return false;
  }
  fd = handle;
  return true;
}
