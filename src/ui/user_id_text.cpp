#include "ui/user_id_text.h"

bool IsValidUserIdText(const std::u16string& text) {
  if (text.empty() || text.size() > 10) return false;
  for (char16_t c : text)
    if (c < u'0' || c > u'9') return false;
  return text.size() < 10 || text <= std::u16string(u"4294967295");
}

uint32_t TextToNumber(const std::u16string& text) {
  // Arithmetic modulo 2^32 gives the low 32 bits of the exact sum, whatever
  // the length of the text or the sign of a digit's value.
  uint32_t sum = 0;
  for (char16_t c : text) {
    if (c == u' ') continue;
    int digit = static_cast<int>(static_cast<int8_t>(static_cast<uint8_t>(c & 0xFF))) - 48;
    sum = sum * 10u + static_cast<uint32_t>(digit);
  }
  return sum;
}
