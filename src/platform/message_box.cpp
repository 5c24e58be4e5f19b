/*
 * Sends each message box through the calling thread's gate, then the installed handler, then
 * stderr. Gates nest per thread: each one saves the current gate and puts it back when destroyed,
 * so gates must end in reverse order of creation.
 */
#include "platform/message_box.h"

#include <atomic>
#include <cstdio>

#include "platform/text_codec.h"

namespace {
std::atomic<IMessageBoxes*> currentHandler{nullptr};
thread_local CScopedBoxGate* threadGate = nullptr;
}

CScopedBoxGate::CScopedBoxGate(std::function<bool()> droppedWhen)
    : dropped(std::move(droppedWhen)), previous(threadGate) {
  threadGate = this;
}

CScopedBoxGate::~CScopedBoxGate() { threadGate = previous; }

IMessageBoxes* SetMessageBoxes(IMessageBoxes* handler) { return currentHandler.exchange(handler); }

int ShowMessageBox(const std::u16string& text, const std::u16string& caption, MessageBoxIcon icon,
                   MessageBoxButtons buttons) {
  // Only the thread's innermost gate is asked, and its answer overrides any outer gate.
  if (threadGate && threadGate->Drops()) return buttons == MB_BUTTONS_YES_NO ? ID_NO : ID_OK;
  if (IMessageBoxes* handler = currentHandler.load()) return handler->Show(text, caption, icon, buttons);
  std::fprintf(stderr, "[%s] %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
  return buttons == MB_BUTTONS_YES_NO ? ID_NO : ID_OK;
}

const std::u16string& ApplicationTitle() {
  static const std::u16string title = u"VeyraControl";
  return title;
}

int AppMessageBox(const std::u16string& text, MessageBoxIcon icon, MessageBoxButtons buttons) {
  return ShowMessageBox(text, ApplicationTitle(), icon, buttons);
}
