#include "platform/resource_strings.h"

#include <dlfcn.h>

#include <atomic>
#include <cerrno>

#include "platform/text_codec.h"

namespace {
std::atomic<const CResourceModule*> activeModule{nullptr};
}

CResourceModule::~CResourceModule() = default;

int CResourceModule::Load(const std::string& path, std::string* errorText) {
  dlerror();
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    if (errorText) {
      const char* e = dlerror();
      *errorText = e ? e : "";
    }
    return errno ? errno : ENOENT;
  }
  auto fn = reinterpret_cast<const char* (*)(unsigned)>(dlsym(h, "VeyraResourceString"));
  if (!fn) {
    if (errorText) {
      const char* e = dlerror();
      *errorText = e ? e : "";
    }
    dlclose(h);
    return ENOEXEC;
  }
  handle = h;
  lookup = fn;
  return 0;
}

std::u16string CResourceModule::Text(uint32_t id) const {
  if (!lookup) return {};
  const char* text = lookup(id);
  return text ? FromUtf8(text) : std::u16string();
}

void SetActiveResourceModule(const CResourceModule* module) { activeModule.store(module); }

const CResourceModule* ActiveResourceModule() { return activeModule.load(); }

std::u16string LoadResString(uint32_t id) {
  const CResourceModule* module = activeModule.load();
  return module ? module->Text(id) : std::u16string();
}
