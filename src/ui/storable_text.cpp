/*
 * Checks typed names and passwords before they are stored: names unit by unit for control
 * characters and broken surrogate pairs, passwords for NUL and the ANSI code page.
 */
#include "ui/storable_text.h"

#include "platform/text_codec.h"

namespace {

bool IsControl(char16_t unit) {
  return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0x2028 || unit == 0x2029;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

bool NameStorable(std::u16string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    char16_t unit = name[i];
    if (IsControl(unit) || IsLowSurrogate(unit)) return false;
    if (IsHighSurrogate(unit)) {
      // A high half needs a low half right after it, which is then skipped; a high half at the end
      // of the text fails.
      if (i + 1 == name.size() || !IsLowSurrogate(name[i + 1])) return false;
      ++i;
    }
  }
  return true;
}

bool PasswordStorable(std::u16string_view password) {
  return password.find(u'\0') == std::u16string_view::npos && FitsAnsi(password);
}
