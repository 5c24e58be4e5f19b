/*
 * Checks that ToAnsi (CP1252) and ToUtf8 turn each character they cannot encode into a single '?'
 * while keeping the characters around it.
 */
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EncodeCase {
  const char* name;
  std::u16string text;
  std::string ansi;
  std::string utf8;
};

// A character that cannot be encoded becomes one '?', and nothing around it
// is lost.
TEST(TextCodec, UnencodableCharactersBecomeOneQuestionMarkEach) {
  // A valid surrogate pair is one character, so ANSI gives a single '?' for it; unpaired
  // surrogates become '?' even in UTF-8, and the letter after a lone high surrogate is kept rather
  // than taken as its partner.
  const EncodeCase cases[] = {
      {"CP1252 letters", u"M\u00fcller\u20ac", "M\xFCller\x80", "M\xC3\xBCller\xE2\x82\xAC"},
      {"outside CP1252", u"a\u0416b", "a?b",
       "a\xD0\x96"
       "b"},
      {"surrogate pair", u"a\U0001F600b", "a?b",
       "a\xF0\x9F\x98\x80"
       "b"},
      {"lone high surrogate before a letter", std::u16string{u'a', char16_t(0xD800), u'B', u'c'}, "a?Bc",
       "a?Bc"},
      {"lone high surrogate at the end", std::u16string{u'a', char16_t(0xD800)}, "a?", "a?"},
      {"lone low surrogate", std::u16string{u'a', char16_t(0xDC00), u'b'}, "a?b", "a?b"},
  };
  for (const EncodeCase& c : cases) {
    EXPECT_EQ(ToAnsi(c.text), c.ansi) << c.name;
    EXPECT_EQ(ToUtf8(c.text), c.utf8) << c.name;
  }
}

}  // namespace
