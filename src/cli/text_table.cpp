/*
 * Two passes lay out the table: one finds each column's widest cell, the next pads each cell to
 * that width plus two spaces and converts each line to UTF-8.
 */
#include "cli/text_table.h"

#include <algorithm>

#include "platform/text_codec.h"

std::string TextTable(const std::vector<std::u16string>& headers,
                      const std::vector<std::vector<std::u16string>>& rows) {
  // UTF-16 units stand in for display width: the names are mostly Latin.
  std::vector<size_t> widths(headers.size(), 0);
  auto measure = [&widths](const std::vector<std::u16string>& cells) {
    // Headers fix the column count; extra row cells are ignored.
    for (size_t i = 0; i < cells.size() && i < widths.size(); ++i)
      widths[i] = std::max(widths[i], cells[i].size());
  };
  measure(headers);
  for (const auto& row : rows) measure(row);

  std::string out;
  auto line = [&](const std::vector<std::u16string>& cells) {
    std::u16string text;
    for (size_t i = 0; i < widths.size(); ++i) {
      std::u16string cell = i < cells.size() ? cells[i] : std::u16string();
      text += cell;
      // The last column is unpadded; a 2-unit cell under width 3 gets 3 spaces.
      if (i + 1 < widths.size()) text += std::u16string(widths[i] - cell.size() + 2, u' ');
    }
    out += ToUtf8(text) + "\n";
  };
  line(headers);
  for (const auto& row : rows) line(row);
  return out;
}
