// VeyraControl: the console's entry point.
#include <QApplication>
#include <QIcon>

#include "app/veyra_process.h"
#include "platform/debug_output.h"
#include "qt/qt_app_shell.h"
#include "qt/qt_message_boxes.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VeyraControl"));
  QtMessageBoxes messageBoxes;
  QtAppShell shell;
  CVeyraProcess process;
  process.app.InitInstance(shell);
  return process.app.ExitInstance();
}
