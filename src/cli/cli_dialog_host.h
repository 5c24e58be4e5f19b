#pragma once
// Runs a dialog's logic without a window: message boxes go to veyractl's
// message output, members are the controls (nothing to copy), and posted
// messages wait in a queue until the command pumps them on its own thread,
// as a window's message loop would deliver them.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/message_box.h"
#include "ui/dialog.h"

struct PostedMessage {
  uint32_t message = 0;
  intptr_t wParam = 0;
  intptr_t lParam = 0;
};

class CCliDialogHost : public IDialogHost {
 public:
  CCliDialogHost(CDialog& dialog, IMessageBoxes& messages);
  ~CCliDialogHost() override;
  CCliDialogHost(const CCliDialogHost&) = delete;
  CCliDialogHost& operator=(const CCliDialogHost&) = delete;

  // Opens the dialog as a view would.
  void Open() { dialog.OnInitDialog(); }

  int MessageBox(const std::u16string& text, const std::u16string& caption, MessageBoxIcon icon,
                 MessageBoxButtons buttons) override;
  void PostMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
  void DataToControls() override {}
  void ControlsToData() override {}
  // A child dialog is cancelled unless `onChildDialog` answers for it.
  int RunChildDialog(CDialog& child) override;
  std::function<int(CDialog&)> onChildDialog;
  void EndDialog(int result) override;

  // Delivers posted messages, waiting for more, until `message` has been
  // delivered; returns it. Call only while a worker will post it. An
  // interrupt whose Cancel ends the dialog ends the wait too (message 0).
  PostedMessage PumpUntil(uint32_t message);
  // Delivers one message already posted; false when none waits.
  bool PumpPending();

  // Sees every message just before the dialog gets it, and just after.
  std::function<void(const PostedMessage&)> onDeliver;
  std::function<void(const PostedMessage&)> onDelivered;
  // Thread-safe: the pump runs `onInterrupt` (the dialog's Cancel) on its
  // own thread before it delivers the next message.
  void Interrupt();
  std::function<void()> onInterrupt;
  bool Ended() const { return ended; }
  // What EndDialog was given: IDOK_RESULT or IDCANCEL_RESULT.
  int EndResult() const { return endResult; }

 private:
  void Deliver(const PostedMessage& next);

  CDialog& dialog;
  IMessageBoxes& messages;
  std::mutex lock;
  std::condition_variable wake;
  std::deque<PostedMessage> posted;
  bool ended = false;
  int endResult = IDCANCEL_RESULT;
  bool interruptPending = false;
};
