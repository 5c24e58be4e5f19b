#pragma once
// Switches the user interface to a language by loading its resource module
// from beside the executable and making it the source of every text.
#include <cstdint>
#include <string>

// "ResDll_Ger.Dll" for language 1, "ResDll_Eng.Dll" for every other value.
const char* ResourceModuleFileName(uint8_t language);

// On failure shows "Can not find <file> file!" and returns false; the module
// that was active before stays active.
bool LoadResourceModule(uint8_t language);

// The same, looking in `directory` (ending with '/') instead of the
// executable's directory.
bool LoadResourceModuleFrom(const std::string& directory, uint8_t language);
