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
  ~CResourceModule();  // modules stay loaded for the life of the process
  CResourceModule(const CResourceModule&) = delete;
  CResourceModule& operator=(const CResourceModule&) = delete;

  // Returns 0 on success, else an error number; `errorText` gets dlerror().
  int Load(const std::string& path, std::string* errorText);
  std::u16string Text(uint32_t id) const;
  bool Loaded() const { return lookup != nullptr; }

 private:
  void* handle = nullptr;
  const char* (*lookup)(unsigned) = nullptr;
};

// The module that LoadResString reads; switching keeps earlier modules loaded.
void SetActiveResourceModule(const CResourceModule* module);
const CResourceModule* ActiveResourceModule();

// Text of string id `id` in the active module; empty when none or missing.
std::u16string LoadResString(uint32_t id);
