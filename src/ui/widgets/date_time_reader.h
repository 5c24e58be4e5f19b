#pragma once
// Reads a date and time as the operator writes them: the forms of the user's
// time locale (LC_ALL / LC_TIME / LANG) and the ISO 8601 forms, so a column
// filled in either way sorts by instant.
#include <locale.h>

#include <cstdint>
#include <string_view>

class CDateTimeReader {
 public:
  CDateTimeReader();
  ~CDateTimeReader();
  CDateTimeReader(const CDateTimeReader&) = delete;
  CDateTimeReader& operator=(const CDateTimeReader&) = delete;

  // Seconds since an arbitrary fixed origin, local wall-clock time (no zone
  // or daylight saving: both sides of a comparison are read the same way).
  // A time without a date lies on 30 Dec 1899, a date without a time at 00:00.
  bool Read(std::u16string_view text, int64_t& seconds) const;

 private:
  locale_t userLocale;
};
