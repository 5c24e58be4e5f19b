#pragma once
// Makes a language module built beside the test binary the source of the
// string-table texts. Use as ASSERT_TRUE(UseEnglish()).
#include <string>

#include "platform/paths.h"
#include "platform/resource_strings.h"

inline bool UseLanguageModule(const char* fileName) {
  const CResourceModule* module = LoadResourceModuleFile(ExecutableDirectory() + fileName, nullptr, nullptr);
  if (module) SetActiveResourceModule(module);
  return module != nullptr;
}

[[nodiscard]] inline bool UseEnglish() { return UseLanguageModule("ResDll_Eng.Dll"); }
[[nodiscard]] inline bool UseGerman() { return UseLanguageModule("ResDll_Ger.Dll"); }

// Puts back the module that was active when it was made, for tests that
// switch languages while others in the same process expect English.
class ScopedLanguageRestore {
 public:
  ScopedLanguageRestore() : previous(ActiveResourceModule()) {}
  ~ScopedLanguageRestore() { SetActiveResourceModule(previous); }
  ScopedLanguageRestore(const ScopedLanguageRestore&) = delete;
  ScopedLanguageRestore& operator=(const ScopedLanguageRestore&) = delete;

 private:
  const CResourceModule* previous;
};
