#include "qt/qt_dialog_view.h"

#include <QMessageBox>
#include <QMetaObject>

#include "qt/qt_message_boxes.h"
#include "qt/view_registry.h"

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

int QtDialogView::RunModal() {
  logic.AttachHost(this);
  logic.OnInitDialog();
  DataToControls();
  int result = exec();
  logic.OnDestroy();
  logic.AttachHost(nullptr);
  return result;
}

int QtDialogView::MessageBox(const std::u16string& text, const std::u16string& caption, MessageBoxIcon icon,
                             MessageBoxButtons buttons) {
  return ShowQtMessageBox(this, text, caption, icon, buttons);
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
    ShowQtMessageBox(this, u"This window is not available yet.", {}, MB_ICON_INFORMATION, MB_BUTTONS_OK);
    return IDCANCEL_RESULT;
  }
  return view->RunModal();
}

void QtDialogView::EndDialog(int result) {
  ending = true;
  done(result);
}

void QtDialogView::reject() { logic.OnCancel(); }
