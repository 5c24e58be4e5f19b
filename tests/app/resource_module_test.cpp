/*
 * Tests the per-language resource modules and their loader. The built English and German modules
 * are checked against the string tables they are generated from. Text lookups go through
 * LoadResString after a language switch. The loader's module choice, debug output and failure
 * reports are observed through recording message boxes and a redirected debug sink.
 * ModuleDirectory lets the failure tests stage missing or broken module files in a temporary
 * folder, away from the built ones, and the last two tests call ParseStringTable directly for its
 * accepted syntax and each rejected fault.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/menu_strings.h"
#include "app/resource_module_loader.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "resgen/string_table.h"
#include "support/language.h"
#include "support/recording_message_boxes.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Reads a translators' table from resources/strings, with the tree root taken from
// VEYRA_SOURCE_DIR when that is set. A parse failure is recorded as a non-fatal failure naming the
// table, line and message, and the test goes on with whatever entries come back.
std::vector<StringEntry> ReadTable(const std::string& name) {
  // CTest names the tree; run by hand, the test finds it from its own source.
  const char* source = std::getenv("VEYRA_SOURCE_DIR");
  // For a source at <root>/tests/app/resource_module_test.cpp, the three parent_path steps strip
  // the file name, then app, then tests, leaving <root>.
  std::string root = source ? source : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string();
  // Binary mode keeps CRLF line endings intact for the parser, which accepts them, as the escape
  // test shows.
  std::ifstream in(root + "/resources/strings/" + name, std::ios::binary);
  // The extra parentheses around the first iterator stop the line from parsing as a function
  // declaration, so the whole file is read into one string.
  std::string tsv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<StringEntry> entries;
  StringTableError error;
  // EXPECT rather than ASSERT because gtest's ASSERT macros return void and cannot be used in a
  // function that returns a value.
  EXPECT_TRUE(ParseStringTable(tsv, &entries, &error)) << name << ":" << error.line << ": " << error.message;
  return entries;
}

// Loads a module file that sits beside the test executable, and callers treat a null result as a
// failed load. PicksTheModuleByLanguageByte compares these pointers with the active module, so it
// relies on a second load of the same file giving back the same module.
const CResourceModule* BuiltModule(const char* fileName) {
  return LoadResourceModuleFile(ExecutableDirectory() + fileName, nullptr, nullptr);
}

// Collects the debug output lines while it lives.
class DebugLines {
 public:
  // Saves the sink that was installed before and replaces it with one that appends each line in
  // arrival order. The destructor puts the saved sink back, so output after this object ends goes
  // where it went before.
  DebugLines() {
    previous = SetDebugSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~DebugLines() { SetDebugSink(previous); }
  std::vector<std::string> lines;

 private:
  // The sink that was active when this object was built; it is restored on destruction.
  DebugSink previous;
};

// A private directory that holds only the modules a test copies into it.
class ModuleDirectory {
 public:
  // mkdtemp rewrites the XXXXXX in place and creates the directory, so the pattern must be a
  // writable array rather than a pointer to a literal. The trailing slash lets file names be
  // appended directly.
  ModuleDirectory() {
    char pattern[] = "/tmp/veyra-modules-XXXXXX";
    path = std::string(mkdtemp(pattern)) + "/";
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~ModuleDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  // copy_file with default options fails when the target already exists, so each file can be
  // copied into a given directory only once.
  void CopyBuilt(const char* fileName) {
    std::filesystem::copy_file(ExecutableDirectory() + fileName, path + fileName);
  }
  // Creates or truncates the file and writes the bytes as given; an empty string leaves a
  // zero-length file.
  void Write(const char* fileName, const std::string& bytes) { std::ofstream(path + fileName) << bytes; }
  std::string path;
};

}  // namespace

// The modules carry exactly what the translators wrote, and both languages
// know the same ids, so no text turns up empty after switching.
TEST(LanguageModules, HoldEveryEntryOfTheirTableAndTheSameIds) {
  struct Module {
    const char* file;
    const char* table;
  };
  // One id list per module, in table row order. The final comparison is order-sensitive, so the
  // same ids in a different row order would fail.
  std::vector<std::vector<uint32_t>> idSets;
  for (Module m : {Module{"ResDll_Eng.Dll", "eng.tsv"}, Module{"ResDll_Ger.Dll", "ger.tsv"}}) {
    SCOPED_TRACE(m.file);
    const CResourceModule* module = BuiltModule(m.file);
    ASSERT_NE(module, nullptr);
    std::vector<StringEntry> table = ReadTable(m.table);
    ASSERT_FALSE(table.empty());
    std::vector<uint32_t> ids;
    for (const StringEntry& entry : table) {
      // Table text is UTF-8 and module text is UTF-16, so the expected value is converted with
      // FromUtf8 before comparing.
      EXPECT_EQ(module->Text(entry.id), FromUtf8(entry.text)) << "id " << entry.id;
      ids.push_back(entry.id);
    }
    // Ids outside the tables, from 0 up to the largest 32-bit value, must come back as an empty
    // string rather than fail or return stray text.
    for (uint32_t missing : {0u, 1u, 103u, 350u, 61000u, 61004u, 4294967295u})
      EXPECT_EQ(module->Text(missing), u"") << "id " << missing;
    idSets.push_back(ids);
  }
  // Index 0 is the English list and index 1 the German one, following the loop order.
  EXPECT_EQ(idSets[0], idSets[1]);
}

TEST(LanguageModules, EnglishTextsAreTheQuotedOnes) {
  // The restore object covers the UseEnglish switch for the whole test, since LoadResString reads
  // from whichever module is active.
  ScopedLanguageRestore restore;
  ASSERT_TRUE(UseEnglish());
  struct Case {
    uint32_t id;
    const char16_t* text;
  } cases[] = {
      {105, u"Fingerprint Access Reader"},
      {104, u"German"},
      {102, u"English"},
      {101, u"&About VeyraControl..."},
      {221, u"Password is not correct.\r\nPlease Input Password Again."},
      {264, u"Can not enroll user. \r\n Users are Full."},
      {273, u"Please check connection with the device."},
      {287, u"User ID is exist. Do  you overwrite?"},
      {290, u"Connecting to device is successed."},
      {295, u"RS485 Link Statue"},
      {337, u"Invalid Detect Thresold"},
      {346, u"Can not execute on CD Drive. Please copy the 'VeyraControl.exe' to your harddisk and then execute."},
      {123, u"User List in %s"},
      {IDS_MENU_FILE, u"File"},
      {IDS_MENU_SETTING, u"Setting"},
      {IDS_MENU_EXIT, u"EXIT"},
  };
  // The wording is compared exactly, including spacing, CR LF pairs and the %s placeholder, so the
  // module must keep the table text unchanged.
  for (const Case& c : cases) EXPECT_EQ(LoadResString(c.id), c.text) << "id " << c.id;
  // 103 is in neither table, so the active module yields empty text for it.
  EXPECT_EQ(LoadResString(103), u"");
}

// Every string id the console relies on for a text, with its English
// wording; the German module must know each one too.
TEST(LanguageModules, EveryDocumentedIdResolvesInBothLanguages) {
  struct Case {
    uint32_t id;
    const char16_t* english;
  } cases[] = {
      {101, u"&About VeyraControl..."},
      {102, u"English"},
      {104, u"German"},
      {105, u"Fingerprint Access Reader"},
      {108, u"Setting"},
      {109, u"Exit"},
      {110, u"Device Manage"},
      {111, u"Employee Manage"},
      {112, u"Upload/Download"},
      {113, u"Device List"},
      {115, u"Device Name"},
      {116, u"Device ID"},
      {122, u"Password"},
      {123, u"User List in %s"},
      {125, u"Confirm Password"},
      {151, u"Delete"},
      {155, u"Close"},
      {156, u"UserID"},
      {157, u"Name"},
      {158, u"CardID"},
      {159, u"FP0"},
      {160, u"FP1"},
      {161, u"Photo"},
      {162, u"Open"},
      {163, u"Fingerprint And Card Management"},
      {164, u"Update"},
      {165, u"Register"},
      {166, u"Enroll"},
      {168, u"UpImage"},
      {169, u"Card Enroll"},
      {170, u"FP0 Enroll"},
      {171, u"FP1 Enroll"},
      {173, u"Result"},
      {174, u"Fail"},
      {175, u"Time Out"},
      {176, u"Duplicate ID"},
      {177, u"Input Your Finger"},
      {178, u"Two more"},
      {179, u"One more"},
      {180, u"Release Your Finger"},
      {181, u"Success"},
      {182, u"Finger Number"},
      {184, u"User List"},
      {190, u"Password Verify"},
      {191, u"OK"},
      {192, u"Cancel"},
      {195, u"Password Setting"},
      {196, u"Set"},
      {197, u"Language Setting"},
      {198, u"Language"},
      {199, u"Device is not Authorized"},
      {200, u"Device ID is not match with current Device"},
      {203, u"Please Select Device"},
      {209, u"Password you typed do not match"},
      {215, u"Please Input Name."},
      {216, u"Please Input Correct User ID!"},
      {221, u"Password is not correct.\r\nPlease Input Password Again."},
      {222, u"Password is successfully set"},
      {223, u"Error File IO"},
      {224, u"Please Select Language"},
      {225, u"Language is successfully set"},
      {243, u"Fail to Generalize"},
      {244, u"Bad Quality Image"},
      {245, u"Small line Image"},
      {246, u"Too fast swiping"},
      {247, u"Invalid Finger Number"},
      {248, u"Finger is not Empty."},
      {249, u"Empty"},
      {251, u"User ID is Already Exist"},
      {252, u"This Template is Already Empty"},
      {253, u"Invalid User No"},
      {254, u"Delete User"},
      {257, u"Release your Card."},
      {258, u"Input your Card"},
      {259, u"User ID"},
      {260, u"Password :"},
      {261, u"Failed to open USB port."},
      {262, u"Do you want to really delete photo?"},
      {264, u"Can not enroll user. \r\n Users are Full."},
      {265, u"Can not Enroll FingerPrint. FingerPrints are Full"},
      {267, u"Failed to open Com Port"},
      {273, u"Please check connection with the device."},
      {274, u"Communication Error"},
      {275, u"Fail in sending a command packet."},
      {278, u"Program already is running."},
      {280, u"Exist"},
      {284, u"All Employee Manage"},
      {285, u"Device Scan"},
      {286, u"Uploading Image..."},
      {287, u"User ID is exist. Do  you overwrite?"},
      {288, u"Deleting user failed : DB error"},
      {289, u"Deleting Photo Failed"},
      {290, u"Connecting to device is successed."},
      {291, u"Can not connect to device."},
      {292, u"Connecting..."},
      {295, u"RS485 Link Statue"},
      {303, u"No Items in User List"},
      {304, u"Please select user to delete."},
      {305, u"Operation is Canceled"},
      {308, u"User Enroll Management"},
      {310, u"Search Management"},
      {311, u"From"},
      {312, u"To"},
      {313, u"User Name Condition"},
      {314, u"Search"},
      {315, u"Select"},
      {316, u"User Name"},
      {319, u"Delete All"},
      {320, u"User Selection Dialog"},
      {321, u"User ID Search Condition"},
      {322, u"All Employee Management Dialog"},
      {325, u"Database Error"},
      {327, u"Nonexist"},
      {330, u"Device not authorized."},
      {331, u"Exception Error"},
      {332, u"Memory Error"},
      {333, u"Invalid Parameter"},
      {334, u"Internal Error"},
      {335, u"Card is Empty"},
      {336, u"Card is not Empty"},
      {337, u"Invalid Detect Thresold"},
      {338, u"Finger is not captured."},
      {339, u"Finger is not detected."},
      {340, u"User is not exist."},
      {341, u"On-line"},
      {342, u"Off-Line"},
      {343, u"Select User"},
      {346, u"Can not execute on CD Drive. Please copy the 'VeyraControl.exe' to your harddisk and then execute."},
      {349, u"Please input less than 20 letters!"},
  };
  // Both modules are loaded directly and the active language is never switched, so this test needs
  // no language restore.
  const CResourceModule* english = BuiltModule("ResDll_Eng.Dll");
  const CResourceModule* german = BuiltModule("ResDll_Ger.Dll");
  ASSERT_NE(english, nullptr);
  ASSERT_NE(german, nullptr);
  for (const Case& c : cases) {
    EXPECT_EQ(english->Text(c.id), c.english) << "id " << c.id;
    // German wording is not pinned here; each id only has to resolve to some non-empty text.
    EXPECT_NE(german->Text(c.id), u"") << "id " << c.id;
  }
}

TEST(LanguageModules, GermanTextsArriveAsUtf16) {
  ScopedLanguageRestore restore;
  ASSERT_TRUE(UseGerman());
  EXPECT_EQ(LoadResString(104), u"Deutsch");
  EXPECT_EQ(LoadResString(110), u"Ger\u00e4teverwaltung");
  EXPECT_EQ(LoadResString(221), u"Das Passwort ist nicht korrekt.\r\nBitte geben Sie das Passwort erneut ein.");
  EXPECT_EQ(LoadResString(123), u"Benutzerliste von %s");
}

// The language bytes 1, 0, 1, 7, 255 and 2 show that only 1 selects German and every other value
// selects English. The second 1 checks that coming back to German yields the very module loaded
// the first time.
TEST(LoadResourceModule, PicksTheModuleByLanguageByte) {
  ScopedLanguageRestore restore;
  const CResourceModule* english = BuiltModule("ResDll_Eng.Dll");
  const CResourceModule* german = BuiltModule("ResDll_Ger.Dll");
  RecordingMessageBoxes boxes;
  struct Case {
    uint8_t language;
    const CResourceModule* expected;
    const char16_t* text104;
  } cases[] = {{1, german, u"Deutsch"}, {0, english, u"German"}, {1, german, u"Deutsch"},
               {7, english, u"German"}, {255, english, u"German"}, {2, english, u"German"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.language));
    ASSERT_TRUE(LoadResourceModule(c.language));
    // Switching back and forth reuses the module loaded the first time.
    EXPECT_EQ(ActiveResourceModule(), c.expected);
    EXPECT_EQ(LoadResString(104), c.text104);
  }
  // Every one of these loads succeeded, so none of them may show a message box.
  EXPECT_TRUE(boxes.Messages().empty());
}

TEST(LoadResourceModule, WritesTheDirectoryAndThePathToTheDebugOutput) {
  ScopedLanguageRestore restore;
  DebugLines debug;
  ASSERT_TRUE(LoadResourceModule(1));
  // ElementsAre requires exactly these two lines in this order: the executable directory, then the
  // full module path.
  EXPECT_THAT(debug.lines, ElementsAre(ExecutableDirectory(), ExecutableDirectory() + "ResDll_Ger.Dll"));
}

TEST(LoadResourceModule, MissingModuleIsReportedAndTheActiveOneStays) {
  ScopedLanguageRestore restore;
  // The private directory holds only the English module, so asking for German there fails while
  // English still loads.
  ModuleDirectory directory;
  directory.CopyBuilt("ResDll_Eng.Dll");
  RecordingMessageBoxes boxes;
  ASSERT_TRUE(LoadResourceModuleFrom(directory.path, 0));
  const CResourceModule* english = ActiveResourceModule();

  // The collector starts after the successful English load, so it sees only the output of the
  // failing call.
  DebugLines debug;
  EXPECT_FALSE(LoadResourceModuleFrom(directory.path, 1));
  ASSERT_EQ(boxes.Messages().size(), 1u);
  EXPECT_EQ(boxes.Messages()[0].text, u"Can not find ResDll_Ger.Dll file!");
  EXPECT_EQ(boxes.Messages()[0].caption, ApplicationTitle());
  // Contains rather than ElementsAre, because the directory and path lines are written too. The
  // expected value uses the platform's ENOENT number, for example "Last Error=2" where ENOENT is
  // 2.
  EXPECT_THAT(debug.lines, Contains("Last Error=" + std::to_string(ENOENT)));
  // A failed load leaves the previously active module in place, so English text is still served
  // afterwards.
  EXPECT_EQ(ActiveResourceModule(), english);
  EXPECT_EQ(LoadResString(104), u"German");
}

TEST(LoadResourceModule, UnusableModuleFilesAreReportedByLanguage) {
  ScopedLanguageRestore restore;
  ASSERT_TRUE(UseGerman());
  const CResourceModule* german = ActiveResourceModule();
  ModuleDirectory empty;
  ModuleDirectory broken;
  // A non-library file and a zero-length file both count as unusable; the cases expect the same
  // "Can not find" text as for a file that is absent.
  broken.Write("ResDll_Eng.Dll", "not a shared object");
  broken.Write("ResDll_Ger.Dll", "");
  struct Case {
    // Points at a ModuleDirectory's path string, which lives until the end of the test.
    const std::string* directory;
    uint8_t language;
    const char16_t* message;
  } cases[] = {{&empty.path, 0, u"Can not find ResDll_Eng.Dll file!"},
               {&empty.path, 7, u"Can not find ResDll_Eng.Dll file!"},
               {&empty.path, 1, u"Can not find ResDll_Ger.Dll file!"},
               {&broken.path, 0, u"Can not find ResDll_Eng.Dll file!"},
               {&broken.path, 1, u"Can not find ResDll_Ger.Dll file!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.directory + " " + std::to_string(c.language));
    // A fresh recorder per case makes ElementsAre demand exactly one message from each failing
    // call.
    RecordingMessageBoxes boxes;
    // Language 7 falls back to the English file name, as the second case's message shows.
    EXPECT_FALSE(LoadResourceModuleFrom(*c.directory, c.language));
    EXPECT_THAT(boxes.Texts(), ElementsAre(c.message));
    EXPECT_EQ(ActiveResourceModule(), german);
  }
}

// Once German has loaded from the directory, its file is deleted. Switching to English and then
// asking for German again still succeeds and hands back the same module, so the loader reuses the
// loaded module instead of reopening the file.
TEST(LoadResourceModule, LaterLoadsOfAFileThatWentAwayKeepTheLoadedModule) {
  ScopedLanguageRestore restore;
  ModuleDirectory directory;
  directory.CopyBuilt("ResDll_Ger.Dll");
  ASSERT_TRUE(LoadResourceModuleFrom(directory.path, 1));
  const CResourceModule* loaded = ActiveResourceModule();
  std::filesystem::remove(directory.path + "ResDll_Ger.Dll");
  ASSERT_TRUE(UseEnglish());
  EXPECT_TRUE(LoadResourceModuleFrom(directory.path, 1));
  EXPECT_EQ(ActiveResourceModule(), loaded);
  EXPECT_EQ(LoadResString(104), u"Deutsch");
}

TEST(StringTable, ResolvesEscapesAndSkipsBlankAndCommentLines) {
  std::vector<StringEntry> entries;
  StringTableError error;
  // The input holds a comment line, a blank line, id 20 with an escaped backslash and a CRLF
  // ending, id 7 with \r, \n and \t escapes, and id 8 with empty text.
  ASSERT_TRUE(ParseStringTable("# comment\n\n20\tb\\\\c\r\n7\ta\\r\\nb\\tc\n8\t\n", &entries, &error))
      << error.message;
  // Three entries come back, one for each data line; comment and blank lines add none.
  ASSERT_EQ(entries.size(), 3u);
  // Entries come back sorted by id (7, 8, 20) even though 20 was written first.
  EXPECT_EQ(entries[0].id, 7u);
  EXPECT_EQ(entries[0].text, "a\r\nb\tc");
  EXPECT_EQ(entries[1].id, 8u);
  EXPECT_EQ(entries[1].text, "");
  EXPECT_EQ(entries[2].id, 20u);
  // The CR of the CRLF ending is dropped and the doubled backslash becomes one, so "b\\\\c\r" in
  // the source yields the three characters b, backslash, c.
  EXPECT_EQ(entries[2].text, "b\\c");
}

// Each fault stops the build with its line and a reason a translator can act on.
TEST(StringTable, RejectsFaultyTables) {
  // Lines are counted from 1, blank and comment lines included. Only a substring of each message
  // is matched, so the surrounding wording can change. A duplicate is reported on its second line
  // and names the first. 4294967296 is one past the largest 32-bit value, so it counts as not a
  // decimal number. The two UTF-8 cases are a multi-byte sequence cut short and bytes that never
  // occur in UTF-8.
  struct Case {
    const char* tsv;
    int line;
    const char* reason;
  } cases[] = {
      {"1\ta\n2\tb\n1\tc\n", 3, "string id 1 appears twice (first on line 1)"},
      {"1\ta\nx2\tb\n", 2, "string id \"x2\" is not a decimal number"},
      {"\ttext\n", 1, "string id \"\" is not a decimal number"},
      {"-5\ttext\n", 1, "not a decimal number"},
      {"4294967296\ttext\n", 1, "not a decimal number"},
      {"12 text\n", 1, "found no tab"},
      {"5\ta\\qb\n", 1, "string 5: unknown escape \\q"},
      {"5\tab\\\n", 1, "lone backslash"},
      {"5\ta\tb\n", 1, "a second tab"},
      {"5\t\xC3\n", 1, "not valid UTF-8"},
      {"5\t\xFF\xFE\n", 1, "not valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tsv);
    std::vector<StringEntry> entries;
    StringTableError error;
    EXPECT_FALSE(ParseStringTable(c.tsv, &entries, &error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_THAT(error.message, ::testing::HasSubstr(c.reason));
  }
}
