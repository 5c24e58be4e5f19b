#include "app/about_dlg.h"

#include "app/main_window_texts.h"
#include "platform/resource_strings.h"

void CAboutDlg::OnInitDialog() {
  caption = LoadResString(IDS_ABOUT_ITEM);
  // The menu text carries an ampersand and dots; the caption does not.
  std::u16string cleaned;
  for (char16_t c : caption)
    if (c != u'&' && c != u'.') cleaned.push_back(c);
  caption = cleaned;
  productLine = u"VeyraControl";
  versionLine = u"Version 1.0";
  makerLine = u"VeyraControl developers";
}
