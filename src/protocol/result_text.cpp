/*
 * Turns a reader result code or a link result into text for the operator. GetResultText scans a
 * table keyed by the code's low byte; each entry either carries a fixed UTF-16 literal or a
 * resource string id that LoadResString loads, and a code not in the table gets the STRING_FAIL
 * text. GetConnectText indexes a four-entry id table by the link result and gives an empty string
 * outside it.
 */
#include "protocol/result_text.h"

#include <cstdint>
#include <iterator>

#include "platform/resource_strings.h"

namespace {
// One table row: the low byte it matches and where its text comes from; `fixed` is read only when
// `stringId` is 0.
struct ResultTextEntry {
  uint8_t code;
  uint32_t stringId;     // 0: the fixed text below
  const char16_t* fixed;
};

constexpr uint32_t STRING_FAIL = 174;

// The fixed texts stay English whatever the language, by design.
constexpr ResultTextEntry RESULT_TEXTS[] = {
    {0, 0, u"Succcess"},
    {1, 339, nullptr},
    {3, 273, nullptr},
    {17, 0, u"Verify NG"},
    {18, 0, u"Identify NG"},
    {19, 252, nullptr},
    {20, 251, nullptr},
    {21, 0, u"All Templates are Empty"},
    {22, 0, u"Empty Template no Exist"},
    {23, 0, u"Broken Template no Exist"},
    {24, 0, u"Invalid Template Data"},
    {25, 176, nullptr},
    {32, 246, nullptr},
    {33, 244, nullptr},
    {34, 245, nullptr},
    {36, 330, nullptr},
    {48, 243, nullptr},
    {80, 334, nullptr},
    {81, 332, nullptr},
    {82, 331, nullptr},
    {96, 253, nullptr},
    {97, 0, u"Invalid Security Level"},
    {100, 0, u"Device ID yet not set"},
    {101, 0, u"Invalid Duplication Check Option"},
    {112, 333, nullptr},
    {115, 338, nullptr},
    {130, 249, nullptr},
    {131, 248, nullptr},
    {132, 247, nullptr},
    {134, 264, nullptr},
    {135, 265, nullptr},
    {137, 340, nullptr},
    {142, 335, nullptr},
    {143, 336, nullptr},
    {144, 0, u"Selected Number's Card is not Enrolled"},
    {176, 337, nullptr},
};

constexpr uint32_t CONNECT_TEXTS[] = {290, 291, 267, 261};
}  // namespace

std::u16string GetResultText(int code) {
  // Only the low byte selects the row: 0x119 (281) masks to 0x19 (25) and finds the entry for 25,
  // and -1 masks to 255, which no row has.
  uint8_t selector = static_cast<uint8_t>(code & 0xFF);
  // Linear scan; each code appears once in the table, so the first match is the only one.
  for (const ResultTextEntry& entry : RESULT_TEXTS) {
    if (entry.code != selector) continue;
    return entry.stringId == 0 ? std::u16string(entry.fixed) : LoadResString(entry.stringId);
  }
  // Every code without a row, such as 2 or 255, lands here.
  return LoadResString(STRING_FAIL);
}

std::u16string GetConnectText(int result) {
  // Valid results are 0..3; -1 or 4 give an empty string instead of reading past the table.
  if (result < 0 || result >= static_cast<int>(std::size(CONNECT_TEXTS))) return {};
  return LoadResString(CONNECT_TEXTS[result]);
}
