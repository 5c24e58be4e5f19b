// The transfer dialogs' texts come from the active language module, English
// exactly as the product words them, and their log lines fill in either way.
#include "ui/transfer/transfer_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "support/language.h"
#include "transfer_fixture.h"
#include "ui/transfer/log_format.h"

namespace {

// The header's source is scanned for lines of the form "constexpr uint32_t IDS_name = decimal;".
// The root is VEYRA_SOURCE_DIR, or else four levels above this file's directory path. A missing
// header gives no ids, which the size check in the test then reports.
std::vector<std::pair<std::string, uint32_t>> DeclaredTransferTextIds() {
  const char* source = std::getenv("VEYRA_SOURCE_DIR");
  std::string root = source ? source
                            : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path().string();
  std::ifstream in(root + "/src/ui/transfer/transfer_texts.h");
  std::string header((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::pair<std::string, uint32_t>> ids;
  const std::regex declaration(R"(constexpr uint32_t (IDS_\w+) = (\d+);)");
  for (auto it = std::sregex_iterator(header.begin(), header.end(), declaration); it != std::sregex_iterator();
       ++it)
    ids.emplace_back((*it)[1].str(), static_cast<uint32_t>(std::stoul((*it)[2].str())));
  return ids;
}

TEST(TransferTexts, EveryIdHasATextInBothLanguages) {
  ScopedLanguageRestore restore;
  const auto ids = DeclaredTransferTextIds();
  // This guards against a pattern that silently matches nothing, which would let the loop below
  // pass empty.
  ASSERT_GT(ids.size(), 25u);
  for (bool german : {false, true}) {
    ASSERT_TRUE(german ? UseGerman() : UseEnglish());
    for (const auto& [name, id] : ids)
      EXPECT_NE(LoadResString(id), u"") << name << " in " << (german ? "German" : "English");
  }
}

TEST(TransferTexts, EnglishModuleWordsThemAsTheProductDoes) {
  ScopedLanguageRestore restore;
  ASSERT_TRUE(UseEnglish());
  const struct {
    uint32_t id;
    const char16_t* text;
  } cases[] = {
      {IDS_UP_DOWNLOAD_CAPTION, u"Upload/Download"},
      {IDS_SELECT_USERS_TO_UPLOAD, u"Please Select User to Upload Data From Device To PC"},
      {IDS_UPLOAD_FP_FAILED, u"Uploading %u user's %d FP Data is Failed, Error : %s\r\n"},
      {IDS_UPLOAD_FP_DONE, u"Uploading %u user's %d FP Data is successed.\r\n"},
      {IDS_DOWNLOAD_CARD_FAILED, u"Downloading %u user's Card ID is Failed.  Error : %s"},
      {IDS_DOWNLOAD_FP_FAILED, u"Downloading %u user's %d FP Data is Failed.  Error : %s"},
      {IDS_CONNECTING_DEVICE, u"Connecting %d Device..."},
      {IDS_DEVICE_ALREADY_EXIST, u"Device is already exist"},
      {IDS_OPERATION_CANCELED, u"Operation is Canceled"},
  };
  // The texts are compared exactly, so the double spaces, the trailing CRLF of the upload lines
  // and the word "successed" must all stay as they are.
  for (const auto& c : cases) EXPECT_EQ(LoadResString(c.id), c.text) << "id " << c.id;
}

TEST(TransferTexts, FormatFillsInTurnOrByPosition) {
  const struct {
    const char16_t* pattern;
    const char16_t* filled;
  } cases[] = {
      {u"Uploading %u user's %d FP Data : %s", u"Uploading 7 user's 1 FP Data : bad"},
      {u"FP-Daten %2$d von Benutzer %1$u: %3$s", u"FP-Daten 1 von Benutzer 7: bad"},
      {u"100% done %x", u"100% done %x"},
      {u"%s %s %s %s", u"7 1 bad "},  // more places than arguments
      {u"trailing %", u"trailing %"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatText(c.pattern, {u"7", u"1", u"bad"}), c.filled) << ToUtf8(c.pattern);
}

class TransferGermanTest : public TransferTest {};

TEST_F(TransferGermanTest, TheDialogAndItsLogSpeakGerman) {
  ASSERT_TRUE(UseGerman());
  StartBus({{.id = 3, .password = "1234", .users = 1}});
  Register(3, u"Tor");
  ASSERT_EQ(store.AddEnrollUser(3, 1), STORE_OK);
  // One finger 0 template for user 1 makes the upload log exactly one line.
  ASSERT_EQ(store.AddTemplate(3, 1, 0, 0, FingerTemplate{}), STORE_OK);
  Open();
  EXPECT_EQ(dialog.texts.fromDeviceToPc, u"Vom Ger\u00e4t zum PC");
  // The column heading is expected to be whatever the German module returns for that resource id.
  EXPECT_EQ(dialog.uploadList.GetColumn(DEVICE_COL_ID).heading, LoadResString(116));
  ClickSource(3);
  SelectAllUsers();
  dialog.OnFromDeviceToPc();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(Log(), u"FP-Daten 0 von Benutzer 1 wurden hochgeladen.\r\n");
}

}  // namespace
