#include "platform/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "platform/file_io.h"
#include "platform/text_codec.h"

namespace {

PictureFileResult ReadOpenFile(int fd, size_t maxLength, std::vector<uint8_t>& bytes) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0)
    return PICTURE_FILE_READ_FAILED;
  if (static_cast<unsigned long long>(status.st_size) > maxLength) return PICTURE_FILE_TOO_LARGE;
  try {
    bytes.resize(static_cast<size_t>(status.st_size));
  } catch (const std::bad_alloc&) {
    return PICTURE_FILE_TOO_LARGE;
  }
  // A file that shrank ends the read early; one that grew (or whose size the
  // kernel does not know, as in /proc) still has a byte after its size.
  char extra;
  if (!ReadAllAt(fd, bytes.data(), bytes.size(), 0) || pread(fd, &extra, 1, status.st_size) != 0) {
    return PICTURE_FILE_READ_FAILED;
  }
  return PICTURE_FILE_OK;
}

}  // namespace

PictureFileResult ReadPictureFile(const std::u16string& path, size_t maxLength, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Non-blocking, so a named pipe or a device cannot hold the window until
  // someone writes to it; anything but a regular file is refused.
  int fd = open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return PICTURE_FILE_OPEN_FAILED;
  PictureFileResult result = ReadOpenFile(fd, maxLength, bytes);
  close(fd);
  if (result != PICTURE_FILE_OK) std::vector<uint8_t>().swap(bytes);
  return result;
}
