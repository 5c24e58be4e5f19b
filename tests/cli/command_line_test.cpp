// Usage errors and help: refused with exit code 2 before anything is opened.
#include <cstring>
#include <filesystem>

#include "cli/veyractl_fixture.h"

namespace {

// Every file and directory under the private home but the captured output.
std::vector<std::string> FilesUnder(const std::string& root, const std::string& scratch) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.path().string().rfind(scratch, 0) != 0) found.push_back(entry.path());
  return found;
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  // Zero or a negative count gives an empty string.
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST_F(VeyractlTest, BadArgumentsExitWithTwoBeforeAnythingIsOpened) {
  const std::string umlaut = "\xC3\xA4";  // one character, two bytes of UTF-8
  // Taken before any run, so the comparison after the loop catches any file that a refused command
  // left behind.
  const std::vector<std::string> before = FilesUnder(home.Root(), Scratch());
  struct Case {
    std::vector<std::string> args;
    // An empty reason only demands exit 2 and an empty stdout, because find("") matches at
    // position 0.
    std::string reason;  // part of the message
  } cases[] = {
      {{"info", "0"}, "not in range"},
      {{"info", "256"}, "not in range"},
      {{"remove", "0"}, "not in range"},
      {{"users", "256"}, "not in range"},
      {{"info"}, "ID is required"},
      {{"add", "--name", "A", "--id", "0", "--port", "COM1", "--baud", "9600"}, "not in range"},
      {{"add", "--name", "A", "--id", "256", "--port", "COM1", "--baud", "9600"}, "not in range"},
      {{"add", "--name", "A", "--id", "1", "--port", "COM9", "--baud", "9600"}, "COM9 not in"},
      {{"probe", "--port", "LPT1", "--baud", "9600"}, "LPT1 not in"},
      {{"add", "--name", "A", "--id", "1", "--port", "COM1", "--baud", "1200"}, "1200 not in"},
      {{"probe", "--port", "COM1", "--baud", "115201"}, "115201 not in"},
      {{"probe", "--port", "COM1", "--baud", "9600", "--id", "256"}, "not in range"},
      {{"add", "--name", std::string(32, 'n'), "--id", "1", "--port", "COM1", "--baud", "9600"},
       "at most 31"},
      {{"add", "--name", Repeat(umlaut, 32), "--id", "1", "--port", "COM1", "--baud", "9600"}, "at most 31"},
      {{"add", "--name", "A", "--id", "1", "--port", "COM1", "--baud", "9600", "--password",
        "123456789012345"},
       "at most 14"},
      {{"add", "--id", "1", "--port", "COM1", "--baud", "9600"}, "--name is required"},
      // Ids are decimal only: no octal, hex, sign or exponent.
      {{"info", "0x10"}, "decimal number"},
      {{"users", "+5"}, "decimal number"},
      {{"remove", "1e1"}, "decimal number"},
      {{"add", "--name", "A", "--id", "0x10", "--port", "COM1", "--baud", "9600"}, "decimal number"},
      {{"probe", "--port", "COM1", "--baud", "9600", "--id", "0b1"}, "decimal number"},
      // Text that would not be stored as typed.
      {{"add", "--name", "Front\ndoor", "--id", "1", "--port", "COM1", "--baud", "9600"}, "line ends"},
      {{"add", "--name", "Tab\there", "--id", "1", "--port", "COM1", "--baud", "9600"}, "control characters"},
      {{"add", "--name", "Bad \xFF byte", "--id", "1", "--port", "COM1", "--baud", "9600"}, "not valid UTF-8"},
      {{"add", "--name", "A", "--id", "1", "--port", "COM1", "--baud", "9600", "--password",
        "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"},
       "outside the Windows-1252 code page"},
      {{"probe", "--port", "COM1", "--baud", "9600", "--password", "\xC3"}, "not valid UTF-8"},
      {{}, "subcommand is required"},
      {{"frobnicate"}, ""},
  };
  for (const Case& c : cases) {
    VeyractlRun run = Run(c.args);
    std::string shown;
    // Joins the arguments with a trailing space, only to name the failing case in the messages.
    for (const std::string& arg : c.args) shown += arg + " ";
    EXPECT_EQ(run.exitCode, 2) << shown << run.err;
    // A refusal writes nothing to stdout; the reason goes to stderr.
    EXPECT_TRUE(run.out.empty()) << shown;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << shown << run.err;
  }
  // Checked before the successful add below, which is allowed to create files.
  EXPECT_EQ(FilesUnder(home.Root(), Scratch()), before) << "no settings, record or lock file may appear";
  // Characters are counted, not bytes: 31 of two bytes each fit.
  EXPECT_EQ(
      Run({"add", "--name", Repeat(umlaut, 31), "--id", "1", "--port", "COM1", "--baud", "9600"}).exitCode,
      0);
}

// "010" once removed device 8 and "0x10" registered 16; "\u20ac" in a
// password was stored as '?' without a word.
TEST_F(VeyractlTest, IdsAreDecimalAndCodePageTextIsStoredExactly) {
  Add("Eight", 8);
  Add("Ten", 10);
  // "010" must be read as decimal 10, so device 8 stays and device 10 goes, as the checks in the
  // store show.
  VeyractlRun removed = Run({"remove", "010"});
  ASSERT_EQ(removed.exitCode, 0) << removed.err;
  // The id "007" must be read as 7, which is why GetDevice(7) finds the record below.
  ASSERT_EQ(Run({"add", "--name", "M\xC3\xBCller", "--id", "007", "--port", "COM1", "--baud", "9600",
                 "--password", "\xE2\x82\xAC\xC3\xA9t\xC3\xA9"})
                .exitCode,
            0);
  // The outcome is read from the store itself rather than through another veyractl run.
  WithStore([](CRecordStore& store) {
    EXPECT_TRUE(store.DeviceExists(8));
    EXPECT_FALSE(store.DeviceExists(10));
    DeviceRecord seven;
    ASSERT_EQ(store.GetDevice(7, &seven), STORE_OK);
    // The name is stored as UTF-16 text decoded from the UTF-8 argument.
    EXPECT_EQ(std::u16string(seven.name), u"M\u00fcller");
    // The password field is a fixed array that need not end in a terminator, so strnlen bounds the
    // read by the field's size. The expected value has one byte per typed character, which shows
    // that no character was replaced.
    EXPECT_EQ(std::string(seven.password, strnlen(seven.password, sizeof seven.password)), "\x80\xE9t\xE9");
  });
}

TEST_F(VeyractlTest, HelpOnEverySubcommand) {
  // Each listed subcommand's help exits 0, unlike a usage error, and names itself on stdout as
  // "veyractl <command>".
  for (const char* command : {"devices", "scan", "info", "probe", "add", "remove", "users"}) {
    VeyractlRun run = Run({command, "--help"});
    EXPECT_EQ(run.exitCode, 0) << command;
    EXPECT_NE(run.out.find(std::string("veyractl ") + command), std::string::npos) << run.out;
  }
  VeyractlRun top = Run({"--help"});
  EXPECT_EQ(top.exitCode, 0);
  // The top-level help spells out the meaning of the three exit codes.
  EXPECT_NE(top.out.find("exit code 0 success, 1 the work failed, 2 bad usage"), std::string::npos)
      << top.out;
}

}  // namespace
