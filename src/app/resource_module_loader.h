#pragma once
// Switches the user interface to a language by loading its resource module
// and making it the source of every text. The module is looked up beside the
// running executable (a build tree), then in the installation's module folder
// (<prefix>/lib/veyracontrol/ for <prefix>/bin/); never in the current folder.
#include <cstdint>
#include <string>
#include <vector>

// "ResDll_Ger.Dll" for language 1, "ResDll_Eng.Dll" for every other value.
const char* ResourceModuleFileName(uint8_t language);

// On failure shows "Can not find <file> file!" and returns false; the module
// that was active before stays active.
bool LoadResourceModule(uint8_t language);

// The folders LoadResourceModule looks in, in order, each ending with '/'.
std::vector<std::string> ResourceModuleDirectories();

// The same, looking in `directory` (ending with '/') instead of the
// executable's directory.
bool LoadResourceModuleFrom(const std::string& directory, uint8_t language);
