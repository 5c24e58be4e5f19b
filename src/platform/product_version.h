#pragma once
// The product's version, set once in the top CMakeLists.txt.
const char* ProductVersion();
