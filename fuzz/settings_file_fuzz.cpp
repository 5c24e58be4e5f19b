// Any settings file's bytes, decoded in memory as Load decodes them: never a
// read past the bytes, and an accepted file gives a terminated password
// that is exactly the one its bytes spell.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "store/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Load hands over at most the leading bytes; a copy of their exact size
  // makes a read past them fault.
  const std::vector<uint8_t> head(data, data + std::min(size, SETTINGS_FILE_HEAD_SIZE));
  SettingsBlock block;
  block.language = 0xCC;
  std::memset(block.password, 0xCC, sizeof block.password);
  if (!DecodeSettingsFile(head, block)) {
    // A refused file changes nothing.
    if (block.language != 0xCC) std::abort();
    for (char c : block.password)
      if (static_cast<uint8_t>(c) != 0xCC) std::abort();
    return 0;
  }
  const size_t length = strnlen(block.password, sizeof block.password);
  if (head.size() != SETTINGS_FILE_HEAD_SIZE || length == sizeof block.password || length != head[0]) std::abort();
  for (size_t i = 0; i < length; ++i)
    if (static_cast<uint8_t>(block.password[i] ^ 0x5A) != head[1 + i]) std::abort();
  for (size_t i = length; i < sizeof block.password; ++i)
    if (block.password[i] != '\0') std::abort();
  if (block.language != head[SETTINGS_FILE_HEAD_SIZE - 1]) std::abort();
  return 0;
}
