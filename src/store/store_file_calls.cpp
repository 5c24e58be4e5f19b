/*
 * Sends the store's writes through a table of system calls that can be replaced, and repeats each
 * write until every byte is transferred. StoreFileIo is a changeable copy of SystemFileCalls and
 * is read again on each transfer, so a replacement applies from the next call on.
 */
#include "store/store_file_calls.h"

#include <unistd.h>

#include <cerrno>

namespace {

template <typename Transfer>
bool TransferAll(const char* data, size_t length, off_t offset, Transfer transfer) {
  while (length > 0) {
    ssize_t n = transfer(data, length, offset);
    // A call interrupted by a signal is retried with the same data and offset.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // A transfer that moves nothing would loop for ever, so it is reported as an I/O error.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data += n;
    length -= static_cast<size_t>(n);
    // The offset also advances for plain write, whose lambda ignores it.
    offset += n;
  }
  return true;
}

}  // namespace

const StoreFileCalls& SystemFileCalls() {
  static const StoreFileCalls calls{::write, ::pwrite, ::ftruncate, ::fsync};
  return calls;
}

StoreFileCalls& StoreFileIo() {
  static StoreFileCalls calls = SystemFileCalls();
  return calls;
}

bool StoreWriteAll(int fd, const void* data, size_t length) {
  return TransferAll(static_cast<const char*>(data), length, 0,
                     [fd](const char* p, size_t n, off_t) { return StoreFileIo().write(fd, p, n); });
}

bool StoreWriteAllAt(int fd, const void* data, size_t length, off_t offset) {
  return TransferAll(static_cast<const char*>(data), length, offset,
                     [fd](const char* p, size_t n, off_t at) { return StoreFileIo().pwrite(fd, p, n, at); });
}
