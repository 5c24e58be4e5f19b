/*
 * Table tests for two user-id text helpers. IsValidUserIdText is expected to accept only plain
 * digit strings of up to ten characters whose value fits in 32 bits. TextToNumber is expected to
 * skip spaces, wrap on overflow and turn any other character into its code minus '0' without
 * checking it.
 */
#include "ui/user_id_text.h"

#include <gtest/gtest.h>

TEST(UserIdText, ValidityTable) {
  struct Case {
    std::u16string text;
    bool valid;
  } cases[] = {
      {u"", false},          {u"0", true},           {u"1", true},
      {u"4294967295", true}, {u"4294967296", false}, {u"9999999999", false},
      {u"0000000001", true}, {u"12345678901", false}, {u"12a", false},
      {u" 12", false},       {u"-1", false},         {u"3999999999", true},
  };
  // The streamed name narrows each UTF-16 unit to a char, which is enough for these ASCII cases.
  for (const auto& c : cases) EXPECT_EQ(IsValidUserIdText(c.text), c.valid) << std::string(c.text.begin(), c.text.end());
}

TEST(UserIdText, NumberTable) {
  struct Case {
    std::u16string text;
    uint32_t number;
  } cases[] = {
      {u"", 0},
      {u"1234", 1234},
      {u"12 34", 1234},
      {u" 7 ", 7},
      {u"4294967295", 4294967295u},
      {u"4294967296", 0},           // low 32 bits of the exact sum
      {u"10000000000", 1410065408u},  // 10^10 mod 2^32
      {u"1a", 10 + 49},             // 'a' - '0' = 49, no validation
      {u"1/", 10u - 1u},            // '/' - '0' = -1
  };
  // For example, "12 34" gives 1234 because the space is skipped, and "4294967296" wraps to 0.
  for (const auto& c : cases) EXPECT_EQ(TextToNumber(c.text), c.number) << std::string(c.text.begin(), c.text.end());
}
