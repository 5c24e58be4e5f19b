#pragma once
// Base of every Qt dialog view: implements the dialog host over a QDialog.
// A view builds its widgets, then copies between them and the logic's members
// in DataToControls / ControlsToData.
#include <QDialog>
#include <QPointer>
#include <memory>
#include <mutex>

#include "ui/dialog.h"

class QtDialogView : public QDialog, public IDialogHost {
  Q_OBJECT
 public:
  QtDialogView(CDialog& logic, QWidget* parent);
  ~QtDialogView() override;

  // Attaches the logic and opens it (OnInitDialog + DataToControls).
  void Open();
  // Open, then run modally until the logic ends the dialog.
  int RunModal();

  int MessageBox(const std::u16string& text, const std::u16string& caption, MessageBoxIcon icon,
                 MessageBoxButtons buttons) override;
  void PostMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
  int RunChildDialog(CDialog& child) override;
  void EndDialog(int result) override;

  void reject() override;  // Escape and the close box go to the logic

 protected:
  CDialog& logic;

 private:
  // Posts from workers go through this box so none reaches a destroyed view.
  struct Mailbox {
    std::mutex lock;
    QPointer<QtDialogView> view;
  };
  std::shared_ptr<Mailbox> mailbox;
  bool ending = false;
};
