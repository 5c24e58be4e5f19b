/*
 * Reads cells into sort keys and compares them: hexadecimal cells must be "0x" and digits, decimal
 * cells pass a hand-written syntax check before std::from_chars converts them, and date cells go
 * through the date reader. A key points at its cell text, so a pair where either side lacks a
 * value falls back to text order.
 */
#include "ui/widgets/report_sort_key.h"

#include <charconv>
#include <string>

#include "ui/widgets/date_time_reader.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// sign? digits* ('.' digits*)? with at least one digit, then (e|E sign? digits+)?
// Checked by hand: the C library would also take "inf", "nan", hex floats
// and the locale's decimal comma.
bool IsDecimalNumber(std::u16string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == u'.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  // Examples: ".5" and "3." pass, "." and "-" fail here, and "1e" fails below for its empty
  // exponent.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    size_t exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == text.size();
}

}  // namespace

bool ParseDecimalCell(std::u16string_view text, double& value) {
  // One trailing percent sign is dropped: "12.5%" reads as 12.5, while a lone "%" becomes empty
  // and fails.
  if (!text.empty() && text.back() == u'%') text.remove_suffix(1);
  if (!IsDecimalNumber(text)) return false;
  std::string ascii(text.begin(), text.end());  // only ASCII passed the check
  const char* first = ascii.c_str();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  auto [end, error] = std::from_chars(first, ascii.c_str() + ascii.size(), value);
  // Out-of-range values such as "1e999" fail, so such a cell compares as text.
  return error == std::errc() && end == ascii.c_str() + ascii.size();
}

bool ParseHexCell(std::u16string_view text, uint32_t& value) {
  // Only a lowercase 'x' is accepted, and at least one digit must follow it.
  if (text.size() < 3 || text[0] != u'0' || text[1] != u'x') return false;
  uint64_t number = 0;
  for (size_t i = 2; i < text.size(); ++i) {
    int digit = HexDigit(text[i]);
    if (digit < 0) return false;
    number = number * 16 + digit;
    // Pinning one above the 32-bit maximum keeps the next multiply below 2^37, within 64 bits.
    // Example: "0x1FFFFFFFF" saturates and yields 0xFFFFFFFF.
    if (number > 0xFFFFFFFFu) number = 0x100000000u;  // saturate, never overflow
  }
  value = number > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(number);
  return true;
}

ReportSortKey MakeSortKey(int kind, const std::u16string& text, const CDateTimeReader& dates) {
  ReportSortKey key;
  key.text = &text;
  switch (kind) {
    case REPORT_KIND_HEX: {
      uint32_t number = 0;
      key.hasValue = ParseHexCell(text, number);
      key.value = number;
      break;
    }
    case REPORT_KIND_DECIMAL:
      key.hasValue = ParseDecimalCell(text, key.value);
      break;
    case REPORT_KIND_DATE_TIME: {
      int64_t seconds = 0;
      key.hasValue = dates.Read(text, seconds);
      key.value = static_cast<double>(seconds);
      break;
    }
    // Text columns and unknown kinds get no value.
    default:
      break;
  }
  return key;
}

int CompareSortKeys(const ReportSortKey& a, const ReportSortKey& b) {
  if (a.hasValue && b.hasValue) return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
  // u16string::compare orders code unit by code unit, so a hex cell against an unreadable one,
  // such as "0x10" against "abc", compares as text.
  int order = a.text->compare(*b.text);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
