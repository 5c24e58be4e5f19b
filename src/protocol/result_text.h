#pragma once
// The operator's wording of reader results and link results.
#include <string>

// Only the low 8 bits of `code` select the text. Some texts are fixed
// English; the others follow the active language module.
std::u16string GetResultText(int code);

// Wording of an OpenLink / ConnectDevice result; empty for an unknown one.
std::u16string GetConnectText(int result);
