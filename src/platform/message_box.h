#pragma once
// Operator message boxes as a platform service. The console installs a
// handler that shows real dialogs (on the UI thread, the caller waiting);
// tests install a recording one. Without a handler the text goes to stderr.
#include <functional>
#include <string>

enum MessageBoxIcon { MB_ICON_NONE = 0, MB_ICON_INFORMATION, MB_ICON_WARNING, MB_ICON_ERROR, MB_ICON_QUESTION };
enum MessageBoxButtons { MB_BUTTONS_OK = 0, MB_BUTTONS_YES_NO };
enum MessageBoxAnswer { ID_OK = 1, ID_CANCEL = 2, ID_YES = 6, ID_NO = 7 };

class IMessageBoxes {
 public:
  virtual ~IMessageBoxes() = default;
  virtual int Show(const std::u16string& text, const std::u16string& caption, MessageBoxIcon icon,
                   MessageBoxButtons buttons) = 0;
};

// Returns the previous handler; nullptr restores the stderr fallback.
IMessageBoxes* SetMessageBoxes(IMessageBoxes* handler);

int ShowMessageBox(const std::u16string& text, const std::u16string& caption,
                   MessageBoxIcon icon = MB_ICON_NONE, MessageBoxButtons buttons = MB_BUTTONS_OK);

// While one lives, the boxes its thread asks for are dropped whenever
// `dropped` says so (a worker whose window has gone has nobody to show them
// to); a dropped box answers OK, or No to a question.
class CScopedBoxGate {
 public:
  explicit CScopedBoxGate(std::function<bool()> dropped);
  ~CScopedBoxGate();
  CScopedBoxGate(const CScopedBoxGate&) = delete;
  CScopedBoxGate& operator=(const CScopedBoxGate&) = delete;
  bool Drops() const { return dropped && dropped(); }

 private:
  std::function<bool()> dropped;
  CScopedBoxGate* previous;
};

// The executable's name without extension: "VeyraControl".
const std::u16string& ApplicationTitle();

// A box with the application's title as its caption.
int AppMessageBox(const std::u16string& text, MessageBoxIcon icon = MB_ICON_NONE,
                  MessageBoxButtons buttons = MB_BUTTONS_OK);
