/*
 * Wraps pread, pwrite and write in one loop that repeats until the whole length has moved. A call
 * interrupted by a signal before moving anything is retried.
 */
#include "platform/file_io.h"

#include <unistd.h>

#include <cerrno>

namespace {

// Runs `transfer(bytes, remaining, offset)` until `length` bytes moved.
template <typename Pointer, typename Transfer>
bool TransferAll(Pointer data, size_t length, off_t offset, Transfer transfer) {
  while (length > 0) {
    ssize_t n = transfer(data, length, offset);
    if (n < 0 && errno == EINTR) continue;
    // A zero return (end of file, or nothing written) fails instead of looping forever.
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
    // The offset advances even for WriteAll, whose lambda ignores it and writes at the
    // descriptor's current position.
    offset += n;
  }
  return true;
}

}  // namespace

bool ReadAllAt(int fd, void* data, size_t length, off_t offset) {
  return TransferAll(static_cast<char*>(data), length, offset,
                     [fd](char* p, size_t n, off_t at) { return pread(fd, p, n, at); });
}

bool WriteAllAt(int fd, const void* data, size_t length, off_t offset) {
  return TransferAll(static_cast<const char*>(data), length, offset,
                     [fd](const char* p, size_t n, off_t at) { return pwrite(fd, p, n, at); });
}

bool WriteAll(int fd, const void* data, size_t length) {
  return TransferAll(static_cast<const char*>(data), length, 0,
                     [fd](const char* p, size_t n, off_t) { return write(fd, p, n); });
}
