#pragma once
// The translators' string tables: one "<id>\t<text>" line per string, where
// the text may carry the escapes \r \n \t and \\. Blank lines and lines that
// start with '#' are ignored. Header-only so the tests read the tables with
// the very parser the build uses.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct StringEntry {
  uint32_t id;
  std::string text;  // UTF-8, escapes resolved
};

struct StringTableError {
  int line = 0;  // 1-based
  std::string message;
};

namespace string_table_detail {

inline bool ParseId(std::string_view digits, uint32_t* id) {
  if (digits.empty() || digits.size() > 10) return false;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return false;
  *id = static_cast<uint32_t>(value);
  return true;
}

// Well-formed UTF-8 sequences only (no overlong forms or surrogates are
// produced by editors, so the lead/continuation structure is what matters).
inline bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

inline bool Unescape(std::string_view raw, std::string* text, std::string* problem) {
  text->clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\t') {
      *problem = "a second tab; write \\t for a tab inside a text";
      return false;
    }
    if (c != '\\') {
      text->push_back(c);
      continue;
    }
    if (i + 1 == raw.size()) {
      *problem = "the text ends with a lone backslash; write \\\\ for a backslash";
      return false;
    }
    switch (raw[++i]) {
      case 'r': text->push_back('\r'); break;
      case 'n': text->push_back('\n'); break;
      case 't': text->push_back('\t'); break;
      case '\\': text->push_back('\\'); break;
      default:
        *problem = std::string("unknown escape \\") + raw[i] + " (allowed: \\r \\n \\t \\\\)";
        return false;
    }
  }
  return true;
}

}  // namespace string_table_detail

// Parses a whole table. On success `entries` holds every string sorted by id;
// on the first fault returns false with its line and a readable reason.
inline bool ParseStringTable(std::string_view tsv, std::vector<StringEntry>* entries, StringTableError* error) {
  using namespace string_table_detail;
  entries->clear();
  std::map<uint32_t, int> lineOfId;
  int lineNumber = 0;
  auto fail = [&](std::string message) {
    error->line = lineNumber;
    error->message = std::move(message);
    return false;
  };
  while (!tsv.empty()) {
    ++lineNumber;
    size_t end = tsv.find('\n');
    std::string_view line = tsv.substr(0, end);
    tsv.remove_prefix(end == std::string_view::npos ? tsv.size() : end + 1);
    // Tables saved by Windows editors end their lines with CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return fail("expected \"<id><TAB><text>\", found no tab");
    StringEntry entry;
    if (!ParseId(line.substr(0, tab), &entry.id))
      return fail("string id \"" + std::string(line.substr(0, tab)) + "\" is not a decimal number of 0..4294967295");
    std::string_view raw = line.substr(tab + 1);
    if (!IsValidUtf8(raw)) return fail("text of string " + std::to_string(entry.id) + " is not valid UTF-8");
    std::string problem;
    if (!Unescape(raw, &entry.text, &problem)) return fail("string " + std::to_string(entry.id) + ": " + problem);
    auto [previous, added] = lineOfId.emplace(entry.id, lineNumber);
    if (!added)
      return fail("string id " + std::to_string(entry.id) + " appears twice (first on line " +
                  std::to_string(previous->second) + ")");
    entries->push_back(std::move(entry));
  }
  std::sort(entries->begin(), entries->end(),
            [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; });
  return true;
}
