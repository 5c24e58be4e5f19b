/*
 * Converts dialog field text to numbers and back: LeadingNumber reads a digit prefix, ParseInteger
 * a whole trimmed signed integer, and DecimalText turns a number into text.
 */
#include "ui/devices/form_numbers.h"

#include <climits>

namespace {
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
}  // namespace

bool LeadingNumber(const std::u16string& text, uint32_t& value) {
  if (text.empty() || !IsDigit(text[0])) return false;
  uint64_t number = 0;
  for (size_t i = 0; i < text.size() && IsDigit(text[i]); ++i) {
    number = number * 10 + static_cast<uint64_t>(text[i] - u'0');
    // Saturates at the first overflow without reading further digits, so "99999999999" yields
    // UINT32_MAX.
    if (number > UINT32_MAX) {
      value = UINT32_MAX;
      return true;
    }
  }
  value = static_cast<uint32_t>(number);
  return true;
}

bool ParseInteger(const std::u16string& text, int& value) {
  size_t i = 0, end = text.size();
  while (i < end && text[i] == u' ') ++i;
  while (end > i && text[end - 1] == u' ') --end;
  bool negative = false;
  if (i < end && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  if (i == end) return false;
  long long number = 0;
  for (; i < end; ++i) {
    if (!IsDigit(text[i])) return false;
    number = number * 10 + (text[i] - u'0');
    // The limit is INT_MAX + 1 so that "-2147483648" survives the loop; "2147483648" then fails
    // the range check after the sign is applied.
    if (number > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) number = -number;
  if (number < INT_MIN || number > INT_MAX) return false;
  value = static_cast<int>(number);
  return true;
}

std::u16string DecimalText(long long value) {
  std::string digits = std::to_string(value);
  // Widening each char is enough because std::to_string yields only ASCII digits and a minus sign.
  return std::u16string(digits.begin(), digits.end());
}
