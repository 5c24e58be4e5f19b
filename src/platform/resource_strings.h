#pragma once
// The active language module: the source of every string-table text.
// A module is a shared object exporting
//   extern "C" const char* VeyraResourceString(unsigned id);
// which returns UTF-8 text or nullptr for an id it lacks.
#include <cstdint>
#include <string>

class CResourceModule {
 public:
  CResourceModule() = default;
  // Leaves the library mapped (modules stay loaded for the life of the
  // process); stops being the active module if it was.
  ~CResourceModule();
  CResourceModule(const CResourceModule&) = delete;
  CResourceModule& operator=(const CResourceModule&) = delete;

  // Returns 0 on success, else an errno value; `errorText` gets dlerror().
  int Load(const std::string& path, std::string* errorText);
  std::u16string Text(uint32_t id) const;
  bool Loaded() const { return lookup != nullptr; }

 private:
  void* handle = nullptr;
  const char* (*lookup)(unsigned) = nullptr;
};

// The module at `path`, loaded on the first request and shared by every later
// one, so switching languages back and forth never loads a file twice. The
// modules live until the process ends. On failure returns nullptr with
// `error` = an errno value and `errorText` = the loader's reason.
const CResourceModule* LoadResourceModuleFile(const std::string& path, int* error, std::string* errorText);

// The module that LoadResString reads; switching keeps earlier modules loaded.
void SetActiveResourceModule(const CResourceModule* module);
const CResourceModule* ActiveResourceModule();

// Text of string id `id` in the active module; empty when none or missing.
std::u16string LoadResString(uint32_t id);
