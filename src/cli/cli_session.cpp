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

bool CCliSession::Start() {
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
  if (process.store.Open(FromUtf8(directory)) != 0) {
    // The console carries no text for this; it shows an empty list instead.
    messages.Show(u"Can not open the record files in " + FromUtf8(directory), {}, MB_ICON_ERROR,
                  MB_BUTTONS_OK);
    return false;
  }
  return true;
}
