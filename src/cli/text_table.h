#pragma once
// Rows of texts as aligned columns for the terminal.
#include <string>
#include <vector>

// Each column padded to its widest cell, two spaces apart; UTF-8 out.
std::string TextTable(const std::vector<std::u16string>& headers,
                      const std::vector<std::vector<std::u16string>>& rows);
