#pragma once
// How report list cells compare when a column is sorted. A cell that reads as
// its column's kind compares by value; any pair where one side does not read
// compares as text, code unit by code unit.
#include <cstdint>
#include <string>
#include <string_view>

enum ReportColumnKind {
  REPORT_KIND_HEX = 0,
  REPORT_KIND_DECIMAL = 1,
  REPORT_KIND_DATE_TIME = 2,
  REPORT_KIND_TEXT = 3,  // and every other value
};

// Whole text a decimal floating-point number, optionally followed by one '%'.
bool ParseDecimalCell(std::u16string_view text, double& value);
// "0x" and hexadecimal digits; values above 32 bits saturate.
bool ParseHexCell(std::u16string_view text, uint32_t& value);

class CDateTimeReader;

// A cell read once per sort, so the comparison does not parse again.
struct ReportSortKey {
  const std::u16string* text = nullptr;
  bool hasValue = false;
  double value = 0;  // holds every u32 and every second count of a readable date exactly
};

ReportSortKey MakeSortKey(int kind, const std::u16string& text, const CDateTimeReader& dates);

// -1, 0 or 1.
int CompareSortKeys(const ReportSortKey& a, const ReportSortKey& b);
