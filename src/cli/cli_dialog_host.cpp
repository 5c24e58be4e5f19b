/*
 * Runs a CDialog without a window by acting as its host. The constructor attaches itself to the
 * dialog, and the destructor runs OnDestroy and then detaches. Messages the dialog posts wait in a
 * mutex-guarded queue until PumpUntil or PumpPending hands them back on the calling thread,
 * wrapped by the onDeliver and onDelivered hooks. Interrupt only sets a flag, so onInterrupt runs
 * on the pump's thread before the next message.
 */
#include "cli/cli_dialog_host.h"

CCliDialogHost::CCliDialogHost(CDialog& logic, IMessageBoxes& output) : dialog(logic), messages(output) {
  dialog.AttachHost(this);
}

CCliDialogHost::~CCliDialogHost() {
  dialog.OnDestroy();
  // Detaching only after OnDestroy lets anything the dialog does while closing still reach this
  // host.
  dialog.AttachHost(nullptr);
}

int CCliDialogHost::MessageBox(const std::u16string& text, const std::u16string& caption, MessageBoxIcon icon,
                               MessageBoxButtons buttons) {
  return messages.Show(text, caption, icon, buttons);
}

void CCliDialogHost::PostMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
  std::lock_guard<std::mutex> guard(lock);
  posted.push_back({message, wParam, lParam});
  wake.notify_all();
}

int CCliDialogHost::RunChildDialog(CDialog& child) {
  return onChildDialog ? onChildDialog(child) : IDCANCEL_RESULT;
}

void CCliDialogHost::EndDialog(int result) {
  ended = true;
  endResult = result;
}

void CCliDialogHost::Interrupt() {
  std::lock_guard<std::mutex> guard(lock);
  interruptPending = true;
  wake.notify_all();
}

PostedMessage CCliDialogHost::PumpUntil(uint32_t message) {
  for (;;) {
    PostedMessage next;
    {
      std::unique_lock<std::mutex> guard(lock);
      // The predicate survives spurious wakeups, and a pending interrupt is served before any
      // queued message.
      wake.wait(guard, [this] { return !posted.empty() || interruptPending; });
      if (interruptPending) {
        interruptPending = false;
        // Unlocked before the callback because a Cancel that posts a message would otherwise block
        // on the non-recursive lock.
        guard.unlock();
        if (onInterrupt) onInterrupt();
        // A Cancel that closes the dialog leaves nobody to post the message.
        if (ended) return {};
        continue;
      }
      next = posted.front();
      posted.pop_front();
    }
    Deliver(next);
    if (next.message == message) return next;
  }
}

bool CCliDialogHost::PumpPending() {
  PostedMessage next;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (posted.empty()) return false;
    next = posted.front();
    posted.pop_front();
  }
  Deliver(next);
  return true;
}

void CCliDialogHost::Deliver(const PostedMessage& next) {
  if (onDeliver) onDeliver(next);
  dialog.OnMessage(next.message, next.wParam, next.lParam);
  if (onDelivered) onDelivered(next);
}
