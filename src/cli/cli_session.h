#pragma once
// What veyractl does before any subcommand, in the console's order: load the
// settings file, switch to its language, take the single-instance lock that
// VeyraControl takes, open the record files.
#include "app/veyra_process.h"
#include "cli/cli_dialog_host.h"
#include "cli/cli_interrupt.h"
#include "cli/cli_messages.h"
#include "platform/debug_output.h"
#include "platform/instance_lock.h"

class CCliSession {
 public:
  // Diagnostic lines are dropped unless `keepDebugOutput`: stderr carries
  // the operator's messages.
  explicit CCliSession(bool keepDebugOutput);
  CCliSession(const CCliSession&) = delete;
  CCliSession& operator=(const CCliSession&) = delete;

  // False after its message: no language module, the console (or another
  // veyractl) is running, or the record files cannot be opened. Without
  // `openStore` the lock is taken and the files are left alone (restore
  // replaces them, damaged or not).
  bool Start(bool openStore = true);

  // First of all: no thread may exist before it blocks SIGINT.
  CCliInterrupt interrupt;
  CCliMessages messages;

 private:
  class CQuietDebugOutput {
   public:
    explicit CQuietDebugOutput(bool keep) {
      if (!keep) previous = SetDebugSink([](std::string_view) {});
      replaced = !keep;
    }
    ~CQuietDebugOutput() {
      if (replaced) SetDebugSink(previous);
    }

   private:
    DebugSink previous;
    bool replaced = false;
  };

  // Declared before the process objects so they outlive the store: the lock
  // is let go only after the record files are closed.
  CScopedMessageBoxes installed{messages};
  CQuietDebugOutput quiet;
  CInstanceLock instanceLock;

 public:
  CVeyraProcess process;
};

// While it lives, Ctrl-C runs `cancel` on the pump thread of `host`, as the
// dialog's Cancel button would.
class CCancelOnInterrupt {
 public:
  CCancelOnInterrupt(CCliSession& session, CCliDialogHost& host, std::function<void()> cancel)
      : interrupt(session.interrupt) {
    host.onInterrupt = std::move(cancel);
    interrupt.SetHandler([&host] { host.Interrupt(); });
  }
  ~CCancelOnInterrupt() { interrupt.SetHandler(nullptr); }
  CCancelOnInterrupt(const CCancelOnInterrupt&) = delete;
  CCancelOnInterrupt& operator=(const CCancelOnInterrupt&) = delete;

 private:
  CCliInterrupt& interrupt;
};
