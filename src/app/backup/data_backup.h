#pragma once
// Backup and restore of the PC's data: the three record files and the
// settings file in one tar archive with a manifest of sizes and SHA-256
// checksums. Callers hold the program lock, so nothing writes meanwhile.
#include <cstdint>
#include <string>
#include <vector>

struct BackupPlace {
  std::string dataDirectory;  // the record files' directory, ending with '/'
  std::string settingsPath;
};

// Where this user's console keeps its files.
BackupPlace CurrentBackupPlace();

enum BackupStatus {
  BACKUP_DONE,
  BACKUP_SOURCE_UNREADABLE,    // `file` is the data file that could not be read
  BACKUP_NOT_WRITTEN,          // the archive could not be written
  RESTORE_DONE,
  RESTORE_ARCHIVE_UNREADABLE,  // the archive file could not be read
  RESTORE_ARCHIVE_DAMAGED,     // not a complete tar archive; `detail` says where
  RESTORE_MANIFEST_BAD,        // no manifest, or it does not list the four files
  RESTORE_MEMBER_MISMATCH,     // `file` differs from its size or checksum in the manifest
  RESTORE_FILE_DAMAGED,        // `file` fails verification as a record or settings file
  RESTORE_NOT_REPLACED,        // `file` could not be put in place (those before it were)
};

struct BackupEntry {
  std::string name;
  uint64_t size = 0;
  std::string sha256;  // lower-case hex
};

struct BackupOutcome {
  BackupStatus status = BACKUP_DONE;
  std::string file;
  std::string detail;                // English detail of a damaged archive
  std::vector<BackupEntry> entries;  // the manifest written or restored
  std::string replacedSuffix;        // ".replaced-<UTC time>" given to the files restore replaced
  bool Succeeded() const { return status == BACKUP_DONE || status == RESTORE_DONE; }
};

// Syncs every file, then writes the archive beside its final name and renames
// it into place, so a failed run never spoils an earlier backup there.
BackupOutcome BackUpData(const BackupPlace& place, const std::string& archivePath);

// Checks the whole archive (structure, manifest, checksums, and each record
// file as the engine's verifier sees it) before anything is replaced. The
// replaced files stay beside the new ones under a dated name. The record
// store must be closed.
BackupOutcome RestoreData(const BackupPlace& place, const std::string& archivePath);
