/*
 * Turns a backup or restore outcome into the operator's message. Each status chooses one resource
 * string, and FillPlaceholders puts the archive path, the file concerned or the damage detail into
 * that string's "%s" slots, in order.
 */
#include "app/backup/backup_texts.h"

#include "platform/resource_strings.h"
#include "platform/text_codec.h"

std::u16string FillPlaceholders(std::u16string text, std::initializer_list<std::u16string> values) {
  // Each search starts after the text just inserted, so a "%s" inside a value is never replaced.
  // Example: "%s and %s" with {"a%s", "b"} gives "a%s and b".
  size_t at = 0;
  for (const std::u16string& value : values) {
    at = text.find(u"%s", at);
    // Once no "%s" is left, the remaining values are dropped; if there are more slots than values,
    // the extra "%s" slots stay as written.
    if (at == std::u16string::npos) break;
    text.replace(at, 2, value);
    at += value.size();
  }
  return text;
}

std::u16string BackupOutcomeText(const BackupOutcome& outcome, const std::string& archivePath) {
  const std::u16string archive = FromUtf8(archivePath);
  // The file name may be empty for statuses that name no file; only the cases that use it insert
  // it.
  const std::u16string file = FromUtf8(outcome.file);
  switch (outcome.status) {
    case BACKUP_DONE:
      return FillPlaceholders(LoadResString(IDS_BACKUP_WRITTEN), {archive});
    case BACKUP_SOURCE_UNREADABLE:
      return FillPlaceholders(LoadResString(IDS_BACKUP_SOURCE_UNREADABLE), {file});
    case BACKUP_NOT_WRITTEN:
      return FillPlaceholders(LoadResString(IDS_BACKUP_NOT_WRITTEN), {archive});
    case RESTORE_DONE:
      return FillPlaceholders(LoadResString(IDS_RESTORE_DONE), {archive, FromUtf8(outcome.replacedSuffix)});
    case RESTORE_ARCHIVE_UNREADABLE:
      return FillPlaceholders(LoadResString(IDS_RESTORE_ARCHIVE_UNREADABLE), {archive});
    case RESTORE_ARCHIVE_DAMAGED:
      return FillPlaceholders(LoadResString(IDS_RESTORE_ARCHIVE_DAMAGED), {archive, FromUtf8(outcome.detail)});
    case RESTORE_MANIFEST_BAD:
      return FillPlaceholders(LoadResString(IDS_RESTORE_MANIFEST_BAD), {archive});
    case RESTORE_MEMBER_MISMATCH:
      return FillPlaceholders(LoadResString(IDS_RESTORE_MEMBER_MISMATCH), {archive, file});
    case RESTORE_FILE_DAMAGED:
      return FillPlaceholders(LoadResString(IDS_RESTORE_FILE_DAMAGED), {archive, file});
    case RESTORE_NOT_REPLACED:
      return FillPlaceholders(LoadResString(IDS_RESTORE_NOT_REPLACED), {file});
  }
  // Reached only for a status value that none of the cases list; the message is then empty.
  return {};
}
