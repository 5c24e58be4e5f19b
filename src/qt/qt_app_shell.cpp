/*
 * Runs a dialog modally in a parentless view, returning cancel when no view is created for it.
 */
#include "qt/qt_app_shell.h"

#include "qt/qt_dialog_view.h"
#include "qt/view_registry.h"
#include "ui/dialog.h"

int QtAppShell::RunModal(CDialog& dialog) {
  std::unique_ptr<QtDialogView> view = CreateDialogView(dialog, nullptr);
  return view ? view->RunModal() : IDCANCEL_RESULT;
}
