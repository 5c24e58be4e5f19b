/*
 * Builds the start-up notice from the database's load state: nothing when the file was read,
 * otherwise the defaults text, followed after a space by the kept-file text.
 */
#include "ui/preferences/settings_notice.h"

#include "platform/resource_strings.h"
#include "ui/preferences/preferences_texts.h"

std::u16string SettingsNotice(const CDataBase& settings) {
  if (!settings.DefaultsInForce()) return {};
  std::u16string text = LoadResString(IDS_SETTINGS_DEFAULTS_IN_FORCE);
  if (!settings.KeptDamagedFile().empty()) {
    std::u16string kept = LoadResString(IDS_SETTINGS_DAMAGED_KEPT);
    size_t at = kept.find(u"%s");
    if (at != std::u16string::npos) kept.replace(at, 2, settings.KeptDamagedFile());
    text += u" " + kept;
  }
  return text;
}
