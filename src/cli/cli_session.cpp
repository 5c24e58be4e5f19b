/*
 * Prepares the process for a subcommand in a fixed order. It loads the settings, loads their
 * language module, shows any settings notice, and takes the instance lock on the data directory.
 * Then, if asked, it opens the record store. Each failure shows a message before Start returns
 * false.
 */
#include "cli/cli_session.h"

#include "app/resource_module_loader.h"
#include "platform/paths.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "ui/preferences/settings_notice.h"

namespace {
constexpr uint32_t IDS_ALREADY_RUNNING = 278;
}

CCliSession::CCliSession(bool keepDebugOutput) : quiet(keepDebugOutput) {}

bool CCliSession::Start(bool openStore) {
  process.settings.Load(&process.settingsBlock);
  if (!LoadResourceModule(process.settingsBlock.language)) return false;
  std::u16string settingsNotice = SettingsNotice(process.settings);
  if (!settingsNotice.empty())
    messages.Show(settingsNotice, u"Veyra Control", MB_ICON_WARNING, MB_BUTTONS_OK);  // and go on
  const std::string directory = DataDirectory();
  if (!instanceLock.Acquire(directory)) {
    messages.Show(LoadResString(IDS_ALREADY_RUNNING), u"Veyra Control", MB_ICON_WARNING, MB_BUTTONS_OK);
    return false;
  }
  if (!openStore) return true;
  if (process.store.Open(FromUtf8(directory)) != 0) {
    // The store names the file and the reason, as the console shows them.
    std::u16string failure = process.store.OpenFailure();
    // A generic text naming the directory stands in when the store reports no reason.
    if (failure.empty()) failure = u"Can not open the record files in " + FromUtf8(directory);
    messages.Show(failure, {}, MB_ICON_ERROR, MB_BUTTONS_OK);
    return false;
  }
  // Notices from an open that succeeded are shown as warnings only, and Start still succeeds.
  for (const std::u16string& notice : process.store.OpenNotices())
    messages.Show(notice, {}, MB_ICON_WARNING, MB_BUTTONS_OK);
  return true;
}
