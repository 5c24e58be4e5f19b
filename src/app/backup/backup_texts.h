#pragma once
// String ids of backup and restore, and the message each outcome shows.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "app/backup/data_backup.h"

constexpr uint32_t IDS_MENU_BACK_UP = 62600;
constexpr uint32_t IDS_MENU_RESTORE = 62601;
constexpr uint32_t IDS_BACKUP_WRITTEN = 62602;
constexpr uint32_t IDS_BACKUP_SOURCE_UNREADABLE = 62603;
constexpr uint32_t IDS_BACKUP_NOT_WRITTEN = 62604;
constexpr uint32_t IDS_RESTORE_DONE = 62605;
constexpr uint32_t IDS_RESTORE_ARCHIVE_UNREADABLE = 62606;
constexpr uint32_t IDS_RESTORE_ARCHIVE_DAMAGED = 62607;
constexpr uint32_t IDS_RESTORE_MANIFEST_BAD = 62608;
constexpr uint32_t IDS_RESTORE_MEMBER_MISMATCH = 62609;
constexpr uint32_t IDS_RESTORE_FILE_DAMAGED = 62610;
constexpr uint32_t IDS_RESTORE_NOT_REPLACED = 62611;
constexpr uint32_t IDS_RESTORE_QUESTION = 62612;
constexpr uint32_t IDS_BACKUP_FILE_FILTER = 62613;
constexpr uint32_t IDS_RESTORE_REOPEN_FAILED = 62614;

// The operator's message for `outcome` of a run on `archivePath`.
std::u16string BackupOutcomeText(const BackupOutcome& outcome, const std::string& archivePath);
// `text` with each "%s" replaced by the next of `values`.
std::u16string FillPlaceholders(std::u16string text, std::initializer_list<std::u16string> values);
