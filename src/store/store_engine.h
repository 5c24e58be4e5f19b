#pragma once
// The record engine the store runs on, for version reports.
#include <string>

std::string StoreEngineVersion();  // "Berkeley DB 5.3.28"
