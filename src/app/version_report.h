#pragma once
// What `--version` prints and the About box shows: the product's version and
// the libraries in use.
#include <string>

// `toolkitVersion` is the Qt version in use, empty when the program runs
// without Qt. One line each, every line ending with '\n'.
std::string VersionReport(const std::string& program, const std::string& toolkitVersion);
