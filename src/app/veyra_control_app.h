#pragma once
// The application object: settings, language, single instance, imaging, the
// password gate, then the main window until the operator leaves it.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/imaging.h"
#include "platform/instance_lock.h"

class IAppShell;
class CVeyraProcess;

class CVeyraControlApp {
 public:
  explicit CVeyraControlApp(CVeyraProcess& process);

  // The start-up sequence; returns false always (no message loop follows).
  bool InitInstance(IAppShell& shell);
  int ExitInstance();

  // Replaceable for tests: loading the language module, and where the record
  // files live.
  std::function<bool(uint8_t)> loadResourceModule;
  std::u16string recordDirectory;

  // How start-up ended, for callers and tests.
  enum class Ending { NotStarted, NoLanguageModule, SecondInstance, PasswordRefused, MainWindowClosed };
  Ending ending = Ending::NotStarted;

 private:
  CVeyraProcess& process;
  CInstanceLock instanceLock;
  CImaging imaging;
  unsigned long imagingToken = 0;
};
