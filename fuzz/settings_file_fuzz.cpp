// Any settings file: loading never reads past the file or the block, and
// leaves a usable password in force.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz_scratch.h"
#include "platform/text_codec.h"
#include "store/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& directory = ScratchDirectory("settings");
  const std::string path = directory + "VeyraSetting110831.Dat";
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
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (entry.path().filename() != "VeyraSetting110831.Dat") std::filesystem::remove(entry.path());
  return 0;
}
