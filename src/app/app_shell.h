#pragma once
// What the application needs from the window system at start-up: running a
// dialog modally. The Qt shell shows real windows; tests script the answers.
class CDialog;

class IAppShell {
 public:
  virtual ~IAppShell() = default;
  virtual int RunModal(CDialog& dialog) = 0;
};
