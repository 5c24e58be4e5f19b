#pragma once
// What the store tells the operator about its files, by string id. %1, %2 ...
// stand for the file or folder and the details. Without a language module
// (a tool, a test) the English text stands.
#include <cstdint>
#include <initializer_list>
#include <string>

constexpr uint32_t IDS_STORE_FILE_REPAIRED = 62500;
constexpr uint32_t IDS_STORE_FILE_REFUSED = 62501;
constexpr uint32_t IDS_STORE_CANNOT_OPEN = 62502;
constexpr uint32_t IDS_STORE_READ_ONLY = 62503;

// The text of id with %1.. replaced by args in turn.
std::u16string StoreText(uint32_t id, std::initializer_list<std::u16string> args);
