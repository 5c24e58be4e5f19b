#pragma once
// Message boxes as Qt dialogs. A box asked for by a worker thread is shown on
// the UI thread while the worker waits.
#include <QWidget>
#include <string>

#include "platform/message_box.h"

int ShowQtMessageBox(QWidget* parent, const std::u16string& text, const std::u16string& caption,
                     MessageBoxIcon icon, MessageBoxButtons buttons);

class QtMessageBoxes : public IMessageBoxes {
 public:
  QtMessageBoxes() { previous = SetMessageBoxes(this); }
  ~QtMessageBoxes() override { SetMessageBoxes(previous); }
  int Show(const std::u16string& text, const std::u16string& caption, MessageBoxIcon icon,
           MessageBoxButtons buttons) override;

 private:
  IMessageBoxes* previous = nullptr;
};
