#pragma once
// Runs the start-up's dialogs as real Qt windows.
#include "app/app_shell.h"

class QtAppShell : public IAppShell {
 public:
  int RunModal(CDialog& dialog) override;
};
