#pragma once
// What start-up tells the operator after the settings file could not be
// read: the defaults are in force, and where the damaged file was kept.
#include <string>

#include "store/settings_file.h"

// Empty when the last Load read the file.
std::u16string SettingsNotice(const CDataBase& settings);
