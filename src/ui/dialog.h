#pragma once
// Dialog logic, free of any toolkit. A dialog holds its controls' contents as
// plain members and reaches its window only through IDialogHost; the Qt view
// implements the host and binds widgets to the members, a test host scripts it.
#include <cstdint>
#include <string>

#include "platform/message_box.h"
#include "ui/window_messages.h"

class CDialog;

class IDialogHost {
 public:
  virtual ~IDialogHost() = default;
  // A message box; an empty caption means the application's title.
  virtual int MessageBox(const std::u16string& text, const std::u16string& caption, MessageBoxIcon icon,
                         MessageBoxButtons buttons) = 0;
  // Thread-safe; the message reaches CDialog::OnMessage on the UI thread.
  // Messages posted after the window is gone are dropped.
  virtual void PostMessage(uint32_t message, intptr_t wParam, intptr_t lParam) = 0;
  // Members -> controls (texts, selections, enabled flags, lists).
  virtual void DataToControls() = 0;
  // Controls -> members.
  virtual void ControlsToData() = 0;
  // Shows another dialog modally and returns its end result.
  virtual int RunChildDialog(CDialog& child) = 0;
  virtual void EndDialog(int result) = 0;
};

constexpr int IDOK_RESULT = 1;
constexpr int IDCANCEL_RESULT = 0;

class CDialog {
 public:
  CDialog() = default;
  virtual ~CDialog() = default;
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // The view attaches itself before OnInitDialog and detaches when it closes.
  void AttachHost(IDialogHost* newHost) { host = newHost; }
  bool HasHost() const { return host != nullptr; }

  // Fills the members from the active language and the data; the view then
  // copies them into its controls.
  virtual void OnInitDialog() {}
  // A message posted with PostMessage, delivered on the UI thread.
  virtual void OnMessage(uint32_t /*message*/, intptr_t /*wParam*/, intptr_t /*lParam*/) {}
  // Escape or the window's close box; the default ends with cancel.
  virtual void OnCancel() { EndDialog(IDCANCEL_RESULT); }
  // Called once the window is going away (after EndDialog or a close).
  virtual void OnDestroy() {}

 protected:
  int MessageBox(const std::u16string& text, MessageBoxIcon icon = MB_ICON_NONE) {
    return host ? host->MessageBox(text, {}, icon, MB_BUTTONS_OK) : ID_OK;
  }
  int MessageBoxCaption(const std::u16string& text, const std::u16string& caption, MessageBoxIcon icon) {
    return host ? host->MessageBox(text, caption, icon, MB_BUTTONS_OK) : ID_OK;
  }
  bool AskYesNo(const std::u16string& text) {
    return host && host->MessageBox(text, {}, MB_ICON_QUESTION, MB_BUTTONS_YES_NO) == ID_YES;
  }
  void PostMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    if (host) host->PostMessage(message, wParam, lParam);
  }
  void DataToControls() {
    if (host) host->DataToControls();
  }
  void ControlsToData() {
    if (host) host->ControlsToData();
  }
  int RunChildDialog(CDialog& child) { return host ? host->RunChildDialog(child) : IDCANCEL_RESULT; }
  void EndDialog(int result) {
    if (host) host->EndDialog(result);
  }
  // The private messages every worker dialog answers alike: controls and data,
  // the control group on and off, the worker's end. False for any other.
  template <typename Dialog>
  static bool HandleWorkerMessage(Dialog& dialog, uint32_t message, intptr_t wParam, intptr_t lParam) {
    switch (message) {
      case WM_USER_DATA_TO_CONTROLS:
        dialog.DataToControls();
        return true;
      case WM_USER_CONTROLS_TO_DATA:
        dialog.ControlsToData();
        return true;
      case WM_USER_ENABLE_CONTROLS:
      case WM_USER_DISABLE_CONTROLS:
        dialog.EnableControls(message == WM_USER_ENABLE_CONTROLS);
        return true;
      case WM_USER_WORK_DONE:
        dialog.OnWorkDone(static_cast<int>(wParam), static_cast<int>(lParam));
        return true;
      default:
        return false;
    }
  }

 private:
  IDialogHost* host = nullptr;
};
