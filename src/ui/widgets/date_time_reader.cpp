/*
 * Turns operator-typed date/time text into a single seconds count. Read switches the calling
 * thread to the user's time locale, tries each form in kFormats in order and keeps the first that
 * consumes the whole text. ReadWithFormat checks the parsed month and day, then combines DayNumber
 * with the time of day.
 */
#include "ui/widgets/date_time_reader.h"

#include <time.h>

#include <string>

#include "platform/text_codec.h"

namespace {

// The locale's own forms first, so "03/04/25" means what the operator's
// desktop means by it; then the ISO forms, which no locale misreads.
const char* const kFormats[] = {
    "%x %X",          "%x %H:%M", "%x", "%c", "%X", "%H:%M", "%Y-%m-%d %H:%M:%S", "%Y-%m-%dT%H:%M:%S",
    "%Y-%m-%d %H:%M", "%Y-%m-%d",
};

// Gregorian rule: 2000 is a leap year, 1900 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // `month` is 0-based, as in tm_mon, so 1 means February.
  return month == 1 && IsLeapYear(year) ? 29 : kDays[month];
}

// Days of the proleptic Gregorian calendar since 1 Mar 0000.
int64_t DayNumber(int64_t year, int month, int day) {
  // Counting years from March puts February last, so its leap day needs no special case. For
  // example, 1 Mar 2000 gives 730485 and 1 Jan 2000 gives 730425, 60 days earlier.
  if (month < 3) year -= 1;
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t yearOfEra = year - era * 400;
  int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra;
}

bool ReadWithFormat(const std::string& text, const char* format, int64_t& seconds) {
  struct tm fields {};
  fields.tm_year = -1;  // 30 Dec 1899 when the form carries no date
  fields.tm_mon = 11;
  fields.tm_mday = 30;
  const char* rest = strptime(text.c_str(), format, &fields);
  // Trailing unread characters count as failure, so "2025-01-02 junk" does not match "%Y-%m-%d".
  if (rest == nullptr || *rest != '\0') return false;
  int year = fields.tm_year + 1900;
  if (fields.tm_mon < 0 || fields.tm_mon > 11) return false;
  if (fields.tm_mday < 1 || fields.tm_mday > DaysInMonth(year, fields.tm_mon)) return false;
  seconds = DayNumber(year, fields.tm_mon + 1, fields.tm_mday) * 86400 + fields.tm_hour * 3600 +
            fields.tm_min * 60 + fields.tm_sec;
  return true;
}

}  // namespace

CDateTimeReader::CDateTimeReader() {
  // The empty name takes the time locale from the environment; "C" is the fallback if that fails.
  userLocale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (userLocale == static_cast<locale_t>(0))
    userLocale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
}

CDateTimeReader::~CDateTimeReader() {
  if (userLocale != static_cast<locale_t>(0)) freelocale(userLocale);
}

bool CDateTimeReader::Read(std::u16string_view text, int64_t& seconds) const {
  if (text.empty()) return false;
  std::string bytes = ToUtf8(text);
  // An embedded NUL would end c_str() early, and strptime would then read only a prefix of the
  // text.
  if (bytes.find('\0') != std::string::npos) return false;
  locale_t previous = static_cast<locale_t>(0);
  if (userLocale != static_cast<locale_t>(0)) previous = uselocale(userLocale);
  bool read = false;
  for (const char* format : kFormats) {
    if (ReadWithFormat(bytes, format, seconds)) {
      read = true;
      break;
    }
  }
  // The thread's previous locale is restored, so other code on this thread is unaffected.
  if (previous != static_cast<locale_t>(0)) uselocale(previous);
  return read;
}
