// backup and restore: every record back after damage; a bad archive or a
// running console changes nothing.
#include <openssl/evp.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "app/backup/tar_archive.h"
#include "cli/console_lock.h"
#include "cli/veyractl_fixture.h"
#include "store/settings_file.h"

namespace {

using Files = std::map<std::string, std::string>;

// Returns the lowercase hex SHA-256 digest of the bytes, 64 characters for its 32 bytes. This is
// the form the manifest stores.
std::string Sha256(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  // Two hex digits plus the terminating NUL.
  char hex[3];
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(hex, sizeof hex, "%02x", digest[i]);
    text += hex;
  }
  return text;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Truncates the file and writes the bytes in binary; an empty string leaves a zero-length file.
void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Byte i is seed + 7*i modulo 256, so seed 1 gives 1, 8, 15 and so on. Different seeds give
// different templates, so a restore that swaps them would be caught.
FingerTemplate Pattern(uint8_t seed) {
  FingerTemplate result;
  for (size_t i = 0; i < sizeof result.bytes; ++i) result.bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return result;
}

class BackupTest : public VeyractlTest {
 protected:
  std::string Archive() const { return Scratch() + "/site.tar"; }
  std::string Settings() const { return ToUtf8(CDataBase().SettingsPath()); }

  // A reader with two users, names, a photo and templates, and a changed
  // operator password.
  void FillSite() {
    // Device 4 is the one whose users and templates are added below, and the one ExpectSiteIsBack
    // and the users command read.
    Add("Front door", 4, "1234");
    WithStore([](CRecordStore& store) {
      ASSERT_EQ(store.AddEnrollUser(4, 10), STORE_OK);
      ASSERT_EQ(store.SetEnrollCard(4, 10, 777), STORE_OK);
      ASSERT_EQ(store.AddTemplate(4, 10, 0, 3, Pattern(1)), STORE_OK);
      ASSERT_EQ(store.AddEnrollUser(4, 11), STORE_OK);
      ASSERT_EQ(store.AddTemplate(4, 11, 1, 2, Pattern(2)), STORE_OK);
      ASSERT_EQ(store.PutUserName(10, u"Anna Berg"), STORE_OK);
      const uint8_t photo[] = {0xFF, 0xD8, 1, 2, 3};
      ASSERT_EQ(store.PutUserPhoto(10, photo, sizeof photo), STORE_OK);
    });
    CDataBase settings;
    SettingsBlock block;
    ASSERT_EQ(settings.Load(&block), 1);
    // A password other than the default shows whether the settings file itself came back, not
    // freshly created defaults.
    std::snprintf(block.password, sizeof block.password, "secret");
    ASSERT_EQ(settings.Save(&block), 1);
  }

  void ExpectSiteIsBack() {
    WithStore([](CRecordStore& store) {
      DeviceRecord device;
      ASSERT_EQ(store.GetDevice(4, &device), STORE_OK);
      EXPECT_EQ(NameFieldText(device.name), u"Front door");
      EnrollHeader header;
      ASSERT_EQ(store.GetEnrollHeader(4, 10, header), STORE_OK);
      EXPECT_EQ(header.cardId, 777u);
      FingerTemplate stored;
      ASSERT_EQ(store.GetTemplate(4, 10, 0, stored), STORE_OK);
      EXPECT_TRUE(std::equal(std::begin(stored.bytes), std::end(stored.bytes), Pattern(1).bytes));
      ASSERT_EQ(store.GetTemplate(4, 11, 1, stored), STORE_OK);
      EXPECT_TRUE(std::equal(std::begin(stored.bytes), std::end(stored.bytes), Pattern(2).bytes));
      UserRecord user;
      ASSERT_EQ(store.GetUser(10, user), STORE_OK);
      EXPECT_EQ(NameFieldText(user.name), u"Anna Berg");
      uint8_t* photo = nullptr;
      uint32_t length = 0;
      ASSERT_EQ(store.GetUserPhoto(10, photo, length), STORE_OK);
      EXPECT_EQ(length, 5u);
      // GetUserPhoto allocates the buffer and the caller owns it, so it is freed here.
      delete[] photo;
    });
    CDataBase settings;
    SettingsBlock block;
    ASSERT_EQ(settings.Load(&block), 1);
    EXPECT_STREQ(block.password, "secret");
  }

  // Every file of the data directory and the settings file, by name.
  Files Snapshot() const {
    // Only regular files are read, and the settings file is stored under the key "settings".
    // Comparing two snapshots shows that a refused command changed no byte.
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(DataDirectory()))
      if (entry.is_regular_file()) files[entry.path().filename().string()] = Slurp(entry.path().string());
    files["settings"] = Slurp(Settings());
    return files;
  }
};

TEST_F(BackupTest, RestoreAfterDamageBringsEveryRecordBackAndKeepsTheDamagedFiles) {
  FillSite();
  VeyractlRun backup = Run({"backup", Archive()});
  ASSERT_EQ(backup.exitCode, 0) << backup.err;
  EXPECT_NE(backup.err.find("backed up to " + Archive()), std::string::npos) << backup.err;
  // Any tar reads it.
  EXPECT_EQ(std::system(("tar -tf '" + Archive() + "' >/dev/null").c_str()), 0);

  const std::string data = DataDirectory();
  // Three kinds of damage: DeviceInfo.db is gone, EnrollData.db holds 5000 filler bytes, and the
  // settings file is empty.
  std::filesystem::remove(data + "DeviceInfo.db");
  const std::string garbage(5000, 'x');
  Spit(data + "EnrollData.db", garbage);
  Spit(Settings(), "");
  ASSERT_NE(Run({"devices"}).exitCode, 0);  // the damaged store does not open

  nlohmann::json restored = RunJson({"restore", Archive(), "--json"});
  // Four files come back: the data-directory files that were backed up, plus the settings file.
  ASSERT_EQ(restored["files"].size(), 4u);
  // replacedSuffix is appended to each replaced file's name, so the damaged copies stay readable
  // under that name.
  const std::string suffix = restored["replacedSuffix"];
  ExpectSiteIsBack();
  // The replaced files stay beside the restored ones.
  EXPECT_EQ(Slurp(data + "EnrollData.db" + suffix), garbage);
  EXPECT_TRUE(std::filesystem::exists(Settings() + suffix));

  // The restored store works as before.
  nlohmann::json users = RunJson({"users", "4", "--json"});
  EXPECT_EQ(users["users"].size(), 2u);
}

TEST_F(BackupTest, ABadArchiveIsRefusedAndChangesNothing) {
  FillSite();
  ASSERT_EQ(Run({"backup", Archive()}).exitCode, 0);
  const std::string good = Slurp(Archive());
  std::vector<TarMember> members;
  std::string reason;
  ASSERT_TRUE(ReadTarArchive(good, members, reason)) << reason;
  // Five members: the manifest first, then the four files the restore brings back.
  ASSERT_EQ(members.size(), 5u);
  // Sound tar and manifest, but a record file the engine's verifier rejects.
  std::vector<TarMember> forged = members;
  ASSERT_EQ(forged[1].name, "Emp.db");
  // The first 64 bytes of Emp.db are overwritten, and the manifest is then rebuilt with matching
  // digests and sizes. Tar and manifest checks therefore pass, and only the record-file verifier
  // can refuse the archive.
  for (size_t i = 0; i < 64; ++i) forged[1].bytes[i] = '\x55';
  // The manifest is a header line followed by one "digest  size  name" line for each other member,
  // in archive order.
  forged[0].bytes = "VeyraControl backup 1\n";
  for (size_t i = 1; i < forged.size(); ++i)
    forged[0].bytes += Sha256(forged[i].bytes) + "  " + std::to_string(forged[i].bytes.size()) + "  " +
                       forged[i].name + "\n";

  // Cutting 1024 bytes drops the two 512-byte zero blocks that end a tar archive. A removed
  // manifest or a flipped data byte is caught by the manifest check rather than the tar reader.
  struct Case {
    const char* what;
    std::string archive;
    const char* message;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "is not a complete backup"},
      {"cut before its end blocks", good.substr(0, good.size() - 1024), "is not a complete backup"},
      {"a header altered", [&] { std::string s = good; s[0] = 'X'; return s; }(), "is not a complete backup"},
      {"a data byte altered", [&] { std::string s = good; s[3 * 512 + 100] ^= 1; return s; }(),
       "does not match its size and checksum"},
      {"without manifest", WriteTarArchive({members.begin() + 1, members.end()}, 0), "no valid manifest"},
      {"not an archive", std::string(4096, '\0').replace(0, 5, "hello"), "is not a complete backup"},
      {"a record file the verifier rejects", WriteTarArchive(forged, 0), "Emp.db is damaged"},
  };
  // Each case must exit with 1, print its reason, and leave the data directory and settings
  // byte-for-byte as they were.
  const Files before = Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Spit(Archive(), c.archive);
    VeyractlRun run = Run({"restore", Archive()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(BackupTest, RestoreAndBackupRefuseWhileTheConsoleRuns) {
  FillSite();
  ASSERT_EQ(Run({"backup", Archive()}).exitCode, 0);
  const Files before = Snapshot();
  // While the console holds the lock, both restore and backup exit with 1. The restore leaves
  // every file unchanged, and the refused backup writes no archive.
  ConsoleHoldingTheLock console;
  ASSERT_TRUE(console.Holding());
  VeyractlRun restore = Run({"restore", Archive()});
  EXPECT_EQ(restore.exitCode, 1);
  EXPECT_NE(restore.err.find("Program already is running."), std::string::npos) << restore.err;
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Run({"backup", Scratch() + "/other.tar"}).exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(Scratch() + "/other.tar"));
}

}  // namespace
