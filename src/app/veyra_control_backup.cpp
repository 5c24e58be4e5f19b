// The main window's Back Up... and Restore...: what `veyractl backup` and
// `veyractl restore` do, on the console's own store and lock.
#include "app/backup/backup_texts.h"
#include "app/backup/data_backup.h"
#include "app/veyra_control_dlg.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "store/record_store.h"
#include "store/settings_file.h"

namespace {

BackupPlace ConsolePlace(const std::u16string& recordDirectory) {
  return {ToUtf8(recordDirectory), ToUtf8(CDataBase().SettingsPath())};
}

}  // namespace

void CVeyraControlDlg::OnBackUp(const std::u16string& archivePath) {
  if (!settingEnabled || archivePath.empty()) return;
  // Every write of the store is synced before it returns and the scan (its
  // only other user here) is off, so the files on disk are complete.
  const std::string archive = ToUtf8(archivePath);
  const BackupOutcome outcome = BackUpData(ConsolePlace(recordDirectory), archive);
  MessageBox(BackupOutcomeText(outcome, archive), outcome.Succeeded() ? MB_ICON_INFORMATION : MB_ICON_ERROR);
}

void CVeyraControlDlg::OnRestore(const std::u16string& archivePath) {
  if (!settingEnabled || archivePath.empty()) return;
  if (!AskYesNo(FillPlaceholders(LoadResString(IDS_RESTORE_QUESTION), {archivePath}))) return;
  const std::string archive = ToUtf8(archivePath);
  store.Close();
  const BackupOutcome outcome = RestoreData(ConsolePlace(recordDirectory), archive);
  const bool reopened = store.Open(recordDirectory) == 0;
  if (outcome.Succeeded() && onSettingsRestored) onSettingsRestored();
  MessageBox(BackupOutcomeText(outcome, archive), outcome.Succeeded() ? MB_ICON_INFORMATION : MB_ICON_ERROR);
  if (!reopened) MessageBox(LoadResString(IDS_RESTORE_REOPEN_FAILED), MB_ICON_ERROR);
  RefreshDeviceList();
}
