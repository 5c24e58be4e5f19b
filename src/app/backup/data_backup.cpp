/*
 * Writes and restores a tar archive whose first member is a text manifest, holding each data
 * file's name, size and SHA-256, followed by the three record files and the settings file. Backup
 * syncs and reads every file, builds the manifest, writes the archive under a ".partial" name and
 * renames it into place. Restore parses the archive and checks the manifest against its members.
 * It then writes each file under a ".restoring" name and verifies it with the engine's verifier or
 * the settings loader. Only after all of that does it keep each current file under a dated name
 * and rename the restored one over it.
 */
#include "app/backup/data_backup.h"

#include <db_cxx.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "app/backup/tar_archive.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "store/settings_file.h"

namespace {

constexpr char MANIFEST_NAME[] = "MANIFEST";
constexpr char MANIFEST_TITLE[] = "VeyraControl backup 1";
constexpr const char* RECORD_FILE_NAMES[] = {"Emp.db", "DeviceInfo.db", "EnrollData.db"};
constexpr char RESTORING_SUFFIX[] = ".restoring";
constexpr char JOURNAL_SUFFIX[] = ".journal";

// Pairs a member name in the archive with its path on this PC; isRecordFile chooses which check
// restore applies to it.
struct DataFile {
  std::string name;  // in the archive
  std::string path;  // on this PC
  bool isRecordFile = false;
};

// The three record files come first and the settings file last. CheckArchive builds contents in
// this same order, and RestoreData pairs files[i] with contents[i] by index.
std::vector<DataFile> DataFiles(const BackupPlace& place) {
  std::vector<DataFile> files;
  for (const char* name : RECORD_FILE_NAMES) files.push_back({name, place.dataDirectory + name, true});
  files.push_back({std::filesystem::path(place.settingsPath).filename().string(), place.settingsPath, false});
  return files;
}

// Each digest byte becomes two lower-case hex characters, high nibble first (0xA7 gives "a7"), so
// a SHA-256 gives the 64 characters ParseManifest insists on.
std::string Sha256(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static const char HEX[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += HEX[digest[i] >> 4];
    text += HEX[digest[i] & 15];
  }
  return text;
}

// With `sync`, the file is synced before it is read: what the archive holds
// has reached the disk.
bool ReadWholeFile(const std::string& path, std::string& bytes, bool sync) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  // Backup syncs the file before reading it, restore does not; anything that is not a regular
  // file, such as a directory, is refused.
  bool ok = (!sync || fsync(fd) == 0) && fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (ok) {
    bytes.resize(static_cast<size_t>(info.st_size));
    ok = ReadAllAt(fd, bytes.data(), bytes.size(), 0);
  }
  close(fd);
  return ok;
}

bool WriteSyncedFile(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The result of close is checked as well, so an error that shows up only at close still fails
  // the write.
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
  return close(fd) == 0 && ok;
}

void SyncDirectoryOf(const std::string& path) {
  std::string directory = std::filesystem::path(path).parent_path().string();
  // A bare file name has an empty parent, so "." is synced instead; a directory that will not open
  // is skipped silently.
  int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

std::string UtcStamp() {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  struct tm parts;
  gmtime_r(&now, &parts);
  // A compact UTC form with no separators other than 'T' and 'Z', usable inside a file name.
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &parts);
  return stamp;
}

bool Exists(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a dangling symbolic link still counts as existing.
  return lstat(path.c_str(), &info) == 0;
}

// A second name for the file; a copy where the file system has no hard links.
bool KeepBeside(const std::string& path, const std::string& keptName) {
  // Restore later renames the new file over the original name, which leaves the hard link holding
  // the old data.
  if (link(path.c_str(), keptName.c_str()) == 0) return true;
  std::error_code error;
  // With default options copy_file reports an error rather than overwriting a kept name that
  // already exists.
  return std::filesystem::copy_file(path, keptName, error);
}

std::string ManifestText(const std::vector<BackupEntry>& entries) {
  std::string text = std::string(MANIFEST_TITLE) + "\n";
  for (const BackupEntry& entry : entries)
    text += entry.sha256 + "  " + std::to_string(entry.size) + "  " + entry.name + "\n";
  return text;
}

bool ParseManifest(const std::string& text, std::vector<BackupEntry>& entries) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != MANIFEST_TITLE) return false;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    BackupEntry entry;
    std::string extra;
    // Each line needs exactly three whitespace-separated fields, so a blank line or a name
    // containing a space makes the whole manifest invalid.
    if (!(fields >> entry.sha256 >> entry.size >> entry.name) || (fields >> extra) ||
        entry.sha256.size() != 64)
      return false;
    entries.push_back(entry);
  }
  return true;
}

bool RecordFileIsSound(const std::string& path) {
  // The stream gathers the verifier's messages and is then discarded, so a damaged file is
  // reported only through the return value.
  std::ostringstream complaints;  // the verifier's findings are the expected outcome here
  Db verifier(nullptr, DB_CXX_NO_EXCEPTIONS);
  verifier.set_error_stream(&complaints);
  // verify() releases the handle whatever it returns.
  return verifier.verify(path.c_str(), nullptr, nullptr, 0) == 0;
}

bool SettingsFileIsSound(const std::string& path) {
  SettingsBlock block;
  // Only a Load result of 1 counts as sound.
  return CDataBase(FromUtf8(path)).Load(&block) == 1;
}

BackupOutcome Failed(BackupStatus status, std::string file = {}, std::string detail = {}) {
  BackupOutcome outcome;
  outcome.status = status;
  outcome.file = std::move(file);
  outcome.detail = std::move(detail);
  return outcome;
}

// The members the manifest lists, each checked against it; the manifest
// must name exactly the files a backup holds.
BackupOutcome CheckArchive(const std::vector<DataFile>& files, const std::vector<TarMember>& members,
                           std::vector<const TarMember*>& contents) {
  std::vector<BackupEntry> entries;
  // The manifest must be the first member and must list exactly as many entries as there are data
  // files.
  if (members.empty() || members[0].name != MANIFEST_NAME || !ParseManifest(members[0].bytes, entries) ||
      entries.size() != files.size())
    return Failed(RESTORE_MANIFEST_BAD);
  contents.clear();
  for (const DataFile& file : files) {
    const BackupEntry* listed = nullptr;
    for (const BackupEntry& entry : entries)
      if (entry.name == file.name) listed = &entry;
    const TarMember* member = nullptr;
    for (const TarMember& candidate : members)
      if (candidate.name == file.name) member = &candidate;
    // A data file missing from the manifest counts as a bad manifest. A member that is missing, or
    // differs from its size or checksum, is reported as a mismatch naming that file.
    if (!listed) return Failed(RESTORE_MANIFEST_BAD);
    if (!member || member->bytes.size() != listed->size || Sha256(member->bytes) != listed->sha256)
      return Failed(RESTORE_MEMBER_MISMATCH, file.name);
    contents.push_back(member);
  }
  BackupOutcome outcome;
  outcome.status = RESTORE_DONE;
  outcome.entries = entries;
  return outcome;
}

}  // namespace

// The settings path is the one a default CDataBase uses.
BackupPlace CurrentBackupPlace() { return {DataDirectory(), ToUtf8(CDataBase().SettingsPath())}; }

BackupOutcome BackUpData(const BackupPlace& place, const std::string& archivePath) {
  BackupOutcome outcome;
  // Slot 0 is reserved for the manifest, which can only be written once every checksum is known.
  std::vector<TarMember> members(1);
  for (const DataFile& file : DataFiles(place)) {
    TarMember member{file.name, {}};
    // The first unreadable file ends the backup, and its local path is the one reported.
    if (!ReadWholeFile(file.path, member.bytes, true)) return Failed(BACKUP_SOURCE_UNREADABLE, file.path);
    outcome.entries.push_back({file.name, member.bytes.size(), Sha256(member.bytes)});
    members.push_back(std::move(member));
  }
  members[0] = {MANIFEST_NAME, ManifestText(outcome.entries)};

  const std::string partial = archivePath + ".partial";
  // rename within one directory swaps the name in a single step, so an earlier archive at
  // archivePath stays whole until the new one is complete.
  if (!WriteSyncedFile(partial, WriteTarArchive(members, std::time(nullptr))) ||
      rename(partial.c_str(), archivePath.c_str()) != 0) {
    unlink(partial.c_str());
    return Failed(BACKUP_NOT_WRITTEN, archivePath);
  }
  // Syncing the directory makes the rename itself durable on disk.
  SyncDirectoryOf(archivePath);
  outcome.status = BACKUP_DONE;
  outcome.file = archivePath;
  return outcome;
}

BackupOutcome RestoreData(const BackupPlace& place, const std::string& archivePath) {
  std::string image;
  if (!ReadWholeFile(archivePath, image, false)) return Failed(RESTORE_ARCHIVE_UNREADABLE, archivePath);
  std::vector<TarMember> members;
  std::string reason;
  if (!ReadTarArchive(image, members, reason)) return Failed(RESTORE_ARCHIVE_DAMAGED, archivePath, reason);
  const std::vector<DataFile> files = DataFiles(place);
  std::vector<const TarMember*> contents;
  BackupOutcome outcome = CheckArchive(files, members, contents);
  // On success CheckArchive's outcome already carries RESTORE_DONE and the manifest entries; the
  // later steps only add the suffix and the file.
  if (!outcome.Succeeded()) return outcome;

  // Every file is written out and verified under a temporary name before the
  // first one is replaced.
  auto removeTemporaries = [&files] {
    // Removes every file's ".restoring" name, including names not yet written, for which unlink
    // simply fails.
    for (const DataFile& file : files) unlink((file.path + RESTORING_SUFFIX).c_str());
  };
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string temporary = files[i].path + RESTORING_SUFFIX;
    // WriteSyncedFile truncates and replaces any ".restoring" file left by an earlier run.
    const bool sound = WriteSyncedFile(temporary, contents[i]->bytes) &&
                       (files[i].isRecordFile ? RecordFileIsSound(temporary) : SettingsFileIsSound(temporary));
    if (!sound) {
      removeTemporaries();
      return Failed(RESTORE_FILE_DAMAGED, files[i].name);
    }
  }

  // One suffix is shared by every file this run replaces, so the kept copies can be found
  // together.
  outcome.replacedSuffix = ".replaced-" + UtcStamp();
  for (const DataFile& file : files) {
    std::string kept = file.path + outcome.replacedSuffix;
    // A file that does not exist yet has nothing to keep. On failure the files replaced before
    // this one stay replaced.
    if (Exists(file.path) && !KeepBeside(file.path, kept)) {
      removeTemporaries();
      return Failed(RESTORE_NOT_REPLACED, file.name);
    }
    // An undo journal left by an interrupted sync belongs to the file being
    // replaced; rolled back onto the restored file it would damage it.
    const std::string journal = file.path + JOURNAL_SUFFIX;
    // Only record files can have a journal, and the rename's result is not checked.
    if (file.isRecordFile && Exists(journal)) rename(journal.c_str(), (kept + JOURNAL_SUFFIX).c_str());
    // The rename swaps the restored file in under the original name in one step.
    if (rename((file.path + RESTORING_SUFFIX).c_str(), file.path.c_str()) != 0) {
      removeTemporaries();
      return Failed(RESTORE_NOT_REPLACED, file.name);
    }
    SyncDirectoryOf(file.path);
  }
  outcome.file = archivePath;
  return outcome;
}
