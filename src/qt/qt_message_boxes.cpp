#include "qt/qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include "qt/qt_text.h"

int ShowQtMessageBox(QWidget* parent, const std::u16string& text, const std::u16string& caption,
                     MessageBoxIcon icon, MessageBoxButtons buttons) {
  auto show = [&]() -> int {
    QMessageBox box(parent);
    box.setWindowTitle(ToQString(caption.empty() ? ApplicationTitle() : caption));
    // The texts carry Windows line ends.
    box.setText(ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    switch (icon) {
      case MB_ICON_INFORMATION: box.setIcon(QMessageBox::Information); break;
      case MB_ICON_WARNING: box.setIcon(QMessageBox::Warning); break;
      case MB_ICON_ERROR: box.setIcon(QMessageBox::Critical); break;
      case MB_ICON_QUESTION: box.setIcon(QMessageBox::Question); break;
      case MB_ICON_NONE: break;
    }
    if (buttons == MB_BUTTONS_YES_NO) {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      return box.exec() == QMessageBox::Yes ? ID_YES : ID_NO;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return ID_OK;
  };
  if (!qApp || QThread::currentThread() == qApp->thread()) return show();
  int answer = ID_OK;
  QMetaObject::invokeMethod(qApp, [&] { answer = show(); }, Qt::BlockingQueuedConnection);
  return answer;
}

int QtMessageBoxes::Show(const std::u16string& text, const std::u16string& caption, MessageBoxIcon icon,
                         MessageBoxButtons buttons) {
  QWidget* parent = qApp ? QApplication::activeModalWidget() : nullptr;
  if (qApp && QThread::currentThread() != qApp->thread()) parent = nullptr;
  return ShowQtMessageBox(parent, text, caption, icon, buttons);
}
