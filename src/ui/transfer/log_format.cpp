/*
 * Expands printf-like markers by plain text substitution: the arguments are already strings, so
 * the conversion letter only marks a slot.
 */
#include "ui/transfer/log_format.h"

#include <vector>

namespace {
bool IsConversion(char16_t c) { return c == u'u' || c == u'd' || c == u's'; }
}  // namespace

std::u16string FormatText(const std::u16string& pattern, std::initializer_list<std::u16string> arguments) {
  const std::vector<std::u16string> args(arguments);
  std::u16string text;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != u'%' || i + 1 >= pattern.size()) {
      text += pattern[i];
      continue;
    }
    size_t at = i + 1;
    size_t index = next;
    // Positional markers do not advance the running index: "%2$s of %s" with arguments a and b
    // gives "b of a".
    if (at + 2 < pattern.size() && pattern[at] >= u'1' && pattern[at] <= u'9' && pattern[at + 1] == u'$' &&
        IsConversion(pattern[at + 2])) {
      index = static_cast<size_t>(pattern[at] - u'1');
      at += 2;
    } else if (IsConversion(pattern[at])) {
      ++next;
    } else {
      text += pattern[i];  // not one of ours: "%%" or a stray sign stays as written
      continue;
    }
    // A marker with no matching argument expands to nothing.
    if (index < args.size()) text += args[index];
    i = at;
  }
  return text;
}
