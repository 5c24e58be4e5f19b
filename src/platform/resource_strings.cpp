/*
 * Loads language modules as shared objects, keeps each one in a registry keyed by path for the
 * life of the process, and routes string lookups to whichever module is active.
 * LoadResourceModuleFile loads under one mutex and returns pointers owned by the registry, which
 * stay valid because the map holds each module through a unique_ptr. SetActiveResourceModule
 * publishes a module through an atomic pointer, which LoadResString reads without taking the lock.
 */
#include "platform/resource_strings.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include "platform/text_codec.h"

namespace {
// Workers read texts while the UI thread may switch languages.
std::atomic<const CResourceModule*> activeModule{nullptr};

std::mutex registryLock;
std::map<std::string, std::unique_ptr<CResourceModule>>& Registry() {
  static std::map<std::string, std::unique_ptr<CResourceModule>> modules;
  return modules;
}

// dlopen does not promise errno; name the likely cause when it left none.
int LoadErrorNumber(const std::string& path) {
  // Load clears errno before dlopen, so a nonzero value here came from dlopen itself. Otherwise a
  // path that stat cannot see reads as ENOENT, and an existing file reads as ENOEXEC.
  if (errno != 0) return errno;
  struct stat info;
  return stat(path.c_str(), &info) != 0 ? ENOENT : ENOEXEC;
}

void TakeDlerror(std::string* errorText) {
  const char* reason = dlerror();
  if (errorText) *errorText = reason ? reason : "";
}
}  // namespace

CResourceModule::~CResourceModule() {
  const CResourceModule* self = this;
  // The exchange succeeds only when this module is the active one, so destroying an inactive
  // module leaves the current choice alone.
  activeModule.compare_exchange_strong(self, nullptr);
}

int CResourceModule::Load(const std::string& path, std::string* errorText) {
  // Clearing dlerror and errno first means whatever is left after dlopen belongs to this call.
  dlerror();
  errno = 0;
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    int error = LoadErrorNumber(path);
    TakeDlerror(errorText);
    return error;
  }
  // A library without the export is closed and reported as ENOEXEC; lookup stays null, so Loaded()
  // remains false.
  auto function = reinterpret_cast<const char* (*)(unsigned)>(dlsym(library, "VeyraResourceString"));
  if (!function) {
    TakeDlerror(errorText);
    dlclose(library);
    return ENOEXEC;
  }
  handle = library;
  lookup = function;
  return 0;
}

std::u16string CResourceModule::Text(uint32_t id) const {
  if (!lookup) return {};
  const char* text = lookup(id);
  return text ? FromUtf8(text) : std::u16string();
}

const CResourceModule* LoadResourceModuleFile(const std::string& path, int* error, std::string* errorText) {
  std::lock_guard<std::mutex> guard(registryLock);
  auto& modules = Registry();
  // A path that is already loaded returns the same module and reports success without touching the
  // file again.
  if (auto known = modules.find(path); known != modules.end()) {
    if (error) *error = 0;
    if (errorText) errorText->clear();
    return known->second.get();
  }
  auto module = std::make_unique<CResourceModule>();
  std::string reason;
  int result = module->Load(path, &reason);
  if (error) *error = result;
  if (errorText) *errorText = reason;
  if (result != 0) return nullptr;
  // Only a successful load enters the registry, so a path that failed is tried again on the next
  // request.
  return modules.emplace(path, std::move(module)).first->second.get();
}

void SetActiveResourceModule(const CResourceModule* module) { activeModule.store(module); }

const CResourceModule* ActiveResourceModule() { return activeModule.load(); }

std::u16string LoadResString(uint32_t id) {
  const CResourceModule* module = activeModule.load();
  return module ? module->Text(id) : std::u16string();
}
