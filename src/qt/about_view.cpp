/*
 * The Qt side of the About dialog: a text label over an OK box, with OK forwarded to the CAboutDlg
 * logic, and DataToControls copying the logic's caption and text lines into the window.
 */
#include "qt/about_view.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/about_dlg.h"
#include "qt/qt_text.h"

AboutView::AboutView(CAboutDlg& logicRef, QWidget* parent) : QtDialogView(logicRef, parent), dialog(logicRef) {
  auto* layout = new QVBoxLayout(this);
  text = new QLabel(this);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { dialog.OnOK(); });
}

void AboutView::DataToControls() {
  setWindowTitle(ToQString(dialog.caption));
  // The lines join in a fixed order: product, version, maker, a blank line, then the data folder
  // and the settings folder.
  text->setText(ToQString(dialog.productLine + u"\n" + dialog.versionLine + u"\n" + dialog.makerLine + u"\n\n" +
                          dialog.dataFolderLine + u"\n" + dialog.settingsFolderLine));
  // The folders are there to be copied into a support request.
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
}
