/*
 * Chooses the language module's file from the language byte, looks for it in each candidate folder
 * in turn, and loads the first one found, making it the active text source. Load failures are
 * written to the debug output and shown to the operator.
 */
#include "app/resource_module_loader.h"

#include <unistd.h>

#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/resource_strings.h"

const char* ResourceModuleFileName(uint8_t language) {
  return language == 1 ? "ResDll_Ger.Dll" : "ResDll_Eng.Dll";
}

std::vector<std::string> ResourceModuleDirectories() {
  const std::string beside = ExecutableDirectory();
  return {beside, beside + "../lib/veyracontrol/"};
}

bool LoadResourceModule(uint8_t language) {
  const std::vector<std::string> directories = ResourceModuleDirectories();
  // Every folder but the last is used only if the file exists there. The last is tried regardless,
  // so a module missing everywhere fails there with its message.
  for (size_t i = 0; i + 1 < directories.size(); ++i)
    if (access((directories[i] + ResourceModuleFileName(language)).c_str(), F_OK) == 0)
      return LoadResourceModuleFrom(directories[i], language);
  return LoadResourceModuleFrom(directories.back(), language);
}

bool LoadResourceModuleFrom(const std::string& directory, uint8_t language) {
  DebugOutput(directory);
  const std::string path = directory + ResourceModuleFileName(language);
  DebugOutput(path);

  int error = 0;
  std::string reason;
  const CResourceModule* module = LoadResourceModuleFile(path, &error, &reason);
  if (!module) {
    DebugOutputF("Last Error=%d\r\n", error);
    if (!reason.empty()) DebugOutput(reason);
    // The message names the file for the requested language, matching ResourceModuleFileName.
    AppMessageBox(language == 1 ? u"Can not find ResDll_Ger.Dll file!" : u"Can not find ResDll_Eng.Dll file!");
    return false;
  }
  SetActiveResourceModule(module);
  return true;
}
