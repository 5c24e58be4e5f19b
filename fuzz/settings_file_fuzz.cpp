// Any settings file: loading never reads past the file or the block, and
// leaves a usable password in force.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/text_codec.h"
#include "store/settings_file.h"

namespace {

std::string Directory() {
  static const std::string directory = [] {
    char pattern[] = "/dev/shm/veyra-fuzz-settings-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
      char fallback[] = "/tmp/veyra-fuzz-settings-XXXXXX";
      made = mkdtemp(fallback);
    }
    return made ? std::string(made) : std::string("/tmp");
  }();
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Directory() + "/VeyraSetting110831.Dat";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);

  CDataBase settings(FromUtf8(path));
  SettingsBlock block;
  std::memset(&block, 0xCC, sizeof block);
  settings.Load(&block);
  // Whatever the file, the block holds a terminated password afterwards.
  if (strnlen(block.password, sizeof block.password) == sizeof block.password) std::abort();
  if (settings.DefaultsInForce() && std::strcmp(block.password, "pomel") != 0) std::abort();
  settings.Save(&block);
  // Damaged files are kept aside; the fuzzer would fill the folder with them.
  for (const auto& entry : std::filesystem::directory_iterator(Directory()))
    if (entry.path().filename() != "VeyraSetting110831.Dat") std::filesystem::remove(entry.path());
  return 0;
}
