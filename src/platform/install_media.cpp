/*
 * Asks statfs for the file system type of a path and compares it with the iso9660 and UDF magic
 * numbers.
 */
#include "platform/install_media.h"

#include <sys/vfs.h>

namespace {
// f_type values from linux/magic.h.
constexpr unsigned long ISO9660_MAGIC = 0x9660;
constexpr unsigned long UDF_MAGIC = 0x15013346;
}  // namespace

bool IsOnOpticalMedia(const std::string& path) {
  struct statfs info;
  if (statfs(path.c_str(), &info) != 0) return false;
  unsigned long type = static_cast<unsigned long>(info.f_type);
  return type == ISO9660_MAGIC || type == UDF_MAGIC;
}
