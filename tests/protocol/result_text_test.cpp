/*
 * Checks the wording that GetResultText gives reader result codes and that GetConnectText gives
 * connection outcomes, in English and German. The fixture switches to English before each test,
 * and ScopedLanguageRestore puts the earlier language back afterwards, so the switch to German
 * does not reach other tests.
 */
#include "protocol/result_text.h"

#include <gtest/gtest.h>

#include "support/language.h"

namespace {

struct ResultTextCase {
  int code;
  const char16_t* text;
};

class ResultTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(UseEnglish()); }
  ScopedLanguageRestore restore;
};

TEST_F(ResultTextTest, WordsEveryKindOfCode) {
  // Only the low 8 bits of a code choose its text, so 273 (256 + 17) reads like 17, and codes the
  // table lacks, -1 among them, fall back to "Fail".
  const ResultTextCase cases[] = {
      {0, u"Succcess"},                                      // fixed, three c's
      {1, u"Finger is not detected."},
      {3, u"Please check connection with the device."},
      {2, u"Fail"},                                          // missing from the table
      {4, u"Fail"},
      {255, u"Fail"},
      {17, u"Verify NG"},
      {25, u"Duplicate ID"},
      {256 + 25, u"Duplicate ID"},                           // only the low 8 bits select
      {273, u"Verify NG"},
      {97, u"Invalid Security Level"},
      {134, u"Can not enroll user. \r\n Users are Full."},
      {137, u"User is not exist."},
      {144, u"Selected Number's Card is not Enrolled"},
      {176, u"Invalid Detect Thresold"},
      {-1, u"Fail"},
  };
  for (const ResultTextCase& c : cases) EXPECT_EQ(GetResultText(c.code), c.text) << "code " << c.code;
}

TEST_F(ResultTextTest, ConnectTexts) {
  EXPECT_EQ(GetConnectText(0), u"Connecting to device is successed.");
  EXPECT_EQ(GetConnectText(1), u"Can not connect to device.");
  EXPECT_EQ(GetConnectText(2), u"Failed to open Com Port");
  EXPECT_EQ(GetConnectText(3), u"Failed to open USB port.");
  // Outcomes outside 0 to 3 have no text.
  EXPECT_EQ(GetConnectText(4), u"");
  EXPECT_EQ(GetConnectText(-1), u"");
}

// Codes 0 and 97 keep fixed English wording under German, while code 25 and connection outcome 2
// come from the language's table.
TEST_F(ResultTextTest, FixedTextsStayEnglishWhileTableTextsFollowTheLanguage) {
  std::u16string englishDuplicate = GetResultText(25);
  ASSERT_TRUE(UseGerman());
  EXPECT_EQ(GetResultText(97), u"Invalid Security Level");
  EXPECT_EQ(GetResultText(0), u"Succcess");
  EXPECT_FALSE(GetResultText(25).empty());
  EXPECT_NE(GetResultText(25), englishDuplicate);
  EXPECT_NE(GetConnectText(2), u"Failed to open Com Port");
}

}  // namespace
