// backup, restore: the PC's data in one archive and back, as the console's
// File menu does it.
#include "app/backup/backup_texts.h"
#include "app/backup/data_backup.h"
#include "cli/cli_commands.h"
#include "platform/text_codec.h"

namespace {

CommandOutput Report(CCliSession& session, const BackupOutcome& outcome, const std::string& archive) {
  session.messages.Show(BackupOutcomeText(outcome, archive), {},
                        outcome.Succeeded() ? MB_ICON_INFORMATION : MB_ICON_ERROR, MB_BUTTONS_OK);
  if (!outcome.Succeeded()) return {EXIT_WORK_FAILED};
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  std::string text;
  for (const BackupEntry& entry : outcome.entries) {
    files.push_back({{"name", entry.name}, {"size", entry.size}, {"sha256", entry.sha256}});
    text += entry.sha256 + "  " + std::to_string(entry.size) + "  " + entry.name + "\n";
  }
  nlohmann::ordered_json json = {{"archive", archive}, {"files", files}};
  if (outcome.status == RESTORE_DONE) json["replacedSuffix"] = outcome.replacedSuffix;
  return {EXIT_OK, json, text};
}

}  // namespace

CommandOutput RunBackup(CCliSession& session, const std::string& archive) {
  // Opening ran the store's own recovery; closing it leaves every file
  // complete and synced, and the lock keeps it that way while they are read.
  session.process.store.Close();
  return Report(session, BackUpData(CurrentBackupPlace(), archive), archive);
}

CommandOutput RunRestore(CCliSession& session, const std::string& archive) {
  return Report(session, RestoreData(CurrentBackupPlace(), archive), archive);
}
