// VeyraControl: the console's entry point.
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstring>

#include "app/veyra_process.h"
#include "app/version_report.h"
#include "platform/debug_output.h"
#include "platform/imaging.h"
#include "qt/qt_app_shell.h"
#include "qt/qt_message_boxes.h"

int main(int argc, char** argv) {
  // Answered before Qt looks for a display, so it works over ssh too.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs(VersionReport("VeyraControl", ImagingLibraryVersion()).c_str(), stdout);
    return 0;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VeyraControl"));
  QtMessageBoxes messageBoxes;
  QtAppShell shell;
  CVeyraProcess process;
  process.app.InitInstance(shell);
  return process.app.ExitInstance();
}
