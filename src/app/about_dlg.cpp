/*
 * Fills the About box's text fields when the dialog starts. The caption and the two folder labels
 * come from resource strings, the version from VEYRA_VERSION, and the folder paths from the
 * platform's data and config directories.
 */
#include "app/about_dlg.h"

#include "app/main_window_texts.h"
#include "platform/paths.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"

void CAboutDlg::OnInitDialog() {
  caption = LoadResString(IDS_ABOUT_ITEM);
  // The menu text carries an ampersand and dots; the caption does not.
  std::u16string cleaned;
  // Every '&' and '.' is dropped, so a menu text of "&About..." becomes the caption "About".
  for (char16_t c : caption)
    if (c != u'&' && c != u'.') cleaned.push_back(c);
  caption = cleaned;
  productLine = u"VeyraControl";
  versionLine = u"Version " + FromUtf8(VEYRA_VERSION);
  makerLine = u"VeyraControl developers";
  dataFolderLine = LoadResString(IDS_ABOUT_DATA_FOLDER) + u" " + FromUtf8(DataDirectory());
  settingsFolderLine = LoadResString(IDS_ABOUT_SETTINGS_FOLDER) + u" " + FromUtf8(ConfigDirectory());
}
