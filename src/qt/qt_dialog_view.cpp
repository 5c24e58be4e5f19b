#include "qt/qt_dialog_view.h"

#include <QMetaObject>

#include "platform/resource_strings.h"
#include "qt/view_registry.h"
#include "ui/common_texts.h"

QtDialogView::QtDialogView(CDialog& logicRef, QWidget* parent)
    : QDialog(parent), logic(logicRef), mailbox(std::make_shared<Mailbox>()) {
  mailbox->view = this;
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

QtDialogView::~QtDialogView() {
  {
    std::lock_guard<std::mutex> guard(mailbox->lock);
    mailbox->view = nullptr;
  }
  logic.AttachHost(nullptr);
}

void QtDialogView::Open() {
  logic.AttachHost(this);
  logic.OnInitDialog();
  DataToControls();
}

int QtDialogView::RunModal() {
  Open();
  // A dialog may end while it opens (the password gate on a CD); exec() would
  // then show it again and wait.
  int code = ending ? result() : exec();
  logic.OnDestroy();
  logic.AttachHost(nullptr);
  return code;
}

int QtDialogView::MessageBox(const std::u16string& text, const std::u16string& caption, MessageBoxIcon icon,
                             MessageBoxButtons buttons) {
  // Through the process-wide service: the program installs Qt boxes, a test a
  // recorder, and every box of a dialog, a loader or a link goes the same way.
  return ShowMessageBox(text, caption, icon, buttons);
}

void QtDialogView::PostMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
  std::shared_ptr<Mailbox> box = mailbox;
  std::lock_guard<std::mutex> guard(box->lock);
  if (!box->view) return;
  // Queued to the view's thread; Qt drops it if the view is deleted first.
  QMetaObject::invokeMethod(
      box->view.data(),
      [view = box->view.data(), message, wParam, lParam] {
        if (!view->ending) view->logic.OnMessage(message, wParam, lParam);
      },
      Qt::QueuedConnection);
}

int QtDialogView::RunChildDialog(CDialog& child) {
  std::unique_ptr<QtDialogView> view = CreateDialogView(child, this);
  if (!view) {
    ShowMessageBox(LoadResString(IDS_WINDOW_NOT_AVAILABLE), {}, MB_ICON_INFORMATION, MB_BUTTONS_OK);
    return IDCANCEL_RESULT;
  }
  return view->RunModal();
}

void QtDialogView::EndDialog(int result) {
  ending = true;
  done(result);
}

void QtDialogView::reject() { logic.OnCancel(); }
