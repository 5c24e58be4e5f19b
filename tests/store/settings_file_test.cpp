/*
 * Exercises CDataBase, which keeps a SettingsBlock in a file under a temporary home, through Load
 * and Save; Load returns 1 on success and 0 when it had to fall back to the defaults. The tests
 * fix the layout: byte 0 holds the password length, bytes from 1 hold the password with each byte
 * XORed with 0x5A, and byte 256 holds the language; a first Load writes a 10240-byte default file,
 * and 257 bytes are enough to load. Save rewrites only those fields and tightens the mode to 0600.
 * A file that breaks the layout brings the defaults, is replaced by a default file and is kept
 * aside under the settings path plus a .damaged- suffix.
 */
#include "store/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "support/temp_home.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// strncpy copies at most one byte less than the field and zero-pads a shorter password up to that
// limit.
SettingsBlock BlockWith(const char* password, uint8_t language) {
  SettingsBlock block;
  std::strncpy(block.password, password, sizeof block.password - 1);
  block.language = language;
  return block;
}

class SettingsFileTest : public ::testing::Test {
 protected:
  ScopedTempHome home;
  // path is initialized last, from the settings object built just before it.
  CDataBase settings;  // built after the home, so it points into it
  std::string path = ToUtf8(settings.SettingsPath());
};

TEST_F(SettingsFileTest, LivesInTheConfigurationDirectory) {
  EXPECT_EQ(path, home.Root() + "/config/VeyraControl/VeyraSetting110831.Dat");
  EXPECT_FALSE(std::filesystem::exists(path)) << "the constructor touches no file";
}

TEST_F(SettingsFileTest, FirstLoadCreatesThePrivateDefaultFile) {
  SettingsBlock block;
  ASSERT_EQ(settings.Load(&block), 1);
  EXPECT_STREQ(block.password, "pomel");
  EXPECT_EQ(block.language, 0);

  // Expected default file: 10240 zero bytes, with length 5 at byte 0 and the five default password
  // bytes, each XORed with 0x5A, at bytes 1 to 5; the language byte at 256 stays 0.
  std::vector<uint8_t> expected(10240, 0);
  expected[0] = 5;
  for (int i = 0; i < 5; ++i) expected[1 + i] = static_cast<uint8_t>("pomel"[i] ^ 0x5A);
  EXPECT_EQ(ReadBytes(path), expected);

  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SettingsFileTest, SaveRewritesOnlyLengthPasswordAndLanguage) {
  SettingsBlock block;
  ASSERT_EQ(settings.Load(&block), 1);
  std::vector<uint8_t> before = ReadBytes(path);
  before[1000] = 0x77;  // a byte nobody interprets survives saves
  WriteBytes(path, before);

  SettingsBlock shorter = BlockWith("ab", 1);
  ASSERT_EQ(settings.Save(&shorter), 1);
  std::vector<uint8_t> after = ReadBytes(path);
  ASSERT_EQ(after.size(), 10240u);
  EXPECT_EQ(after[0], 2);
  EXPECT_EQ(after[1], 'a' ^ 0x5A);
  EXPECT_EQ(after[2], 'b' ^ 0x5A);
  // Save writes only the two new password bytes, so bytes 3 to 5 keep the masked tail of the old
  // one; the length byte 2 stops Load before them.
  for (int i = 3; i <= 5; ++i) EXPECT_EQ(after[i], before[i]) << "tail of the old password at " << i;
  EXPECT_EQ(after[256], 1);
  EXPECT_EQ(after[1000], 0x77);

  SettingsBlock loaded;
  ASSERT_EQ(settings.Load(&loaded), 1);
  EXPECT_STREQ(loaded.password, "ab");
  EXPECT_EQ(loaded.language, 1);
}

TEST_F(SettingsFileTest, PasswordsRoundTripUpToTheFieldLimit) {
  SettingsBlock block;
  ASSERT_EQ(settings.Load(&block), 1);
  for (std::string password :
       {std::string(), std::string("x"), std::string(63, 'p'), std::string("\xe9t\xe9")}) {
    SCOPED_TRACE(password.size());
    // The cases are an empty password, one byte, 63 bytes (the longest that leaves room for a
    // terminator in the 64-byte field) and bytes above 0x7F.
    SettingsBlock saved = BlockWith(password.c_str(), 7);
    ASSERT_EQ(settings.Save(&saved), 1);
    SettingsBlock loaded = BlockWith("junk", 0);
    ASSERT_EQ(settings.Load(&loaded), 1);
    EXPECT_EQ(std::string(loaded.password), password);
    EXPECT_EQ(loaded.language, 7) << "any language byte loads as it is";
  }
}

TEST_F(SettingsFileTest, PasswordFillingTheWholeFieldIsRefused) {
  SettingsBlock block;
  ASSERT_EQ(settings.Load(&block), 1);
  std::memset(block.password, 'q', sizeof block.password);  // 64 bytes, no terminator
  std::vector<uint8_t> before = ReadBytes(path);
  EXPECT_EQ(settings.Save(&block), 0);
  EXPECT_EQ(ReadBytes(path), before);
}

struct BadFile {
  const char* what;
  std::vector<uint8_t> bytes;
};

// A broken file must never leave an empty password in force: the defaults
// take over and the broken file is kept for whoever wants to look at it.
TEST_F(SettingsFileTest, FilesOutsideTheFormatBringTheDefaultsAndAreKeptAside) {
  // Each case breaks one rule: a length above 63, the largest length byte, a length of 10 with
  // only three password bytes, a file ending before byte 256, a password byte that unmasks to NUL,
  // and no bytes at all.
  std::vector<uint8_t> lengthTooBig(10240, 0);
  lengthTooBig[0] = 64;
  std::vector<uint8_t> maxLength(10240, 0);
  maxLength[0] = 255;
  std::vector<uint8_t> shortPassword = {10, 'a', 'b', 'c'};
  std::vector<uint8_t> noLanguageByte(200, 0);
  std::vector<uint8_t> nulInside(10240, 0);
  nulInside[0] = 3;
  nulInside[1] = 'a' ^ 0x5A;
  nulInside[2] = 0x5A;  // unmasks to NUL
  nulInside[3] = 'c' ^ 0x5A;
  std::vector<uint8_t> empty;
  for (const BadFile& bad : {BadFile{"length byte 64", lengthTooBig}, BadFile{"length byte 255", maxLength},
                             BadFile{"password cut short", shortPassword},
                             BadFile{"no language byte", noLanguageByte},
                             BadFile{"NUL inside the password", nulInside}, BadFile{"empty file", empty}}) {
    SCOPED_TRACE(bad.what);
    WriteBytes(path, bad.bytes);
    // An empty password and language 1 going in show that Load replaced both with the defaults.
    SettingsBlock block = BlockWith("", 1);
    EXPECT_EQ(settings.Load(&block), 0);
    EXPECT_STREQ(block.password, "pomel");
    EXPECT_EQ(block.language, 0);
    ASSERT_TRUE(settings.DefaultsInForce());

    const std::string kept = ToUtf8(settings.KeptDamagedFile());
    EXPECT_EQ(kept.rfind(path + ".damaged-", 0), 0u) << kept;
    EXPECT_EQ(ReadBytes(kept), bad.bytes) << "kept byte for byte";
    std::filesystem::remove(kept);

    SettingsBlock again;
    EXPECT_EQ(settings.Load(&again), 1) << "a default file took its place";
    EXPECT_STREQ(again.password, "pomel");
    EXPECT_FALSE(settings.DefaultsInForce());
  }
}

TEST_F(SettingsFileTest, TwoDamagedFilesInOneSecondAreBothKept) {
  SettingsBlock block;
  WriteBytes(path, {});
  // Both loads run back to back; each must keep its own copy under its own name with its own
  // bytes.
  settings.Load(&block);
  std::string first = ToUtf8(settings.KeptDamagedFile());
  WriteBytes(path, {99});
  settings.Load(&block);
  std::string second = ToUtf8(settings.KeptDamagedFile());
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadBytes(first), std::vector<uint8_t>{});
  EXPECT_EQ(ReadBytes(second), std::vector<uint8_t>{99});
}

TEST_F(SettingsFileTest, UnreadableFileBringsTheDefaultsAndStaysAsItIs) {
  // A directory at the path cannot be read as a file; Load falls back to the defaults, keeps no
  // copy and leaves the directory alone.
  std::filesystem::create_directories(path);  // not a file at all
  SettingsBlock block = BlockWith("", 1);
  EXPECT_EQ(settings.Load(&block), 0);
  EXPECT_STREQ(block.password, "pomel");
  EXPECT_TRUE(settings.DefaultsInForce());
  EXPECT_TRUE(settings.KeptDamagedFile().empty());
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(SettingsFileTest, SaveTightensALooserMode) {
  SettingsBlock block;
  ASSERT_EQ(settings.Load(&block), 1);
  // 0700 keeps owner-only access but adds execute; the 07777 mask also catches setuid, setgid and
  // sticky bits.
  for (mode_t loose : {0644, 0666, 0604, 0700}) {
    ASSERT_EQ(chmod(path.c_str(), loose), 0);
    ASSERT_EQ(settings.Save(&block), 1);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << std::oct << loose;
  }
}

TEST_F(SettingsFileTest, AFileOfOnly257BytesIsEnough) {
  // 257 bytes reach just the language byte at offset 256, the last byte Load needs.
  std::vector<uint8_t> bytes(257, 0);
  bytes[0] = 3;
  for (int i = 0; i < 3; ++i) bytes[1 + i] = static_cast<uint8_t>("abc"[i] ^ 0x5A);
  bytes[256] = 1;
  WriteBytes(path, bytes);
  SettingsBlock block;
  ASSERT_EQ(settings.Load(&block), 1);
  EXPECT_STREQ(block.password, "abc");
  EXPECT_EQ(block.language, 1);
}

TEST(SettingsFileFailures, UnwritableDirectoryAndMissingFile) {
  ScopedTempHome home;
  // The parent directory does not exist, so Load cannot create the file and returns 0 with the
  // defaults in force; Save then also returns 0 and creates neither the file nor the directory.
  CDataBase settings(FromUtf8(home.Root() + "/no-such-dir/VeyraSetting110831.Dat"));
  SettingsBlock block = BlockWith("keep", 1);
  EXPECT_EQ(settings.Load(&block), 0) << "cannot be created";
  EXPECT_STREQ(block.password, "pomel") << "the defaults are in force";
  EXPECT_TRUE(settings.DefaultsInForce());
  EXPECT_EQ(settings.Save(&block), 0) << "Save never creates the file";
  EXPECT_FALSE(std::filesystem::exists(home.Root() + "/no-such-dir"));
}

}  // namespace
