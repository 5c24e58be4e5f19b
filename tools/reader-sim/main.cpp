// veyra-reader-sim: simulated readers on a pseudo-terminal linked as COMn,
// for trying the console without hardware.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/product_version.h"
#include "reader-sim/pty_bus.h"
#include "reader-sim/sim_options.h"

namespace {

std::mutex printMutex;

void PrintCommand(uint8_t readerId, const SimCommand& command) {
  std::lock_guard lock(printMutex);
  // The command code is printed as three hex digits, followed by its name.
  std::printf("reader %u: 0x%03X %s", readerId, command.code, SimCommandName(command.code));
  for (uint8_t b : command.params) std::printf(" %02X", b);
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // --version is honoured only as the only argument.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("veyra-reader-sim %s\n", ProductVersion());
    return 0;
  }
  SimOptions options;
  std::string error;
  if (!ParseSimOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "veyra-reader-sim: %s\n\n%s", error.c_str(), SimUsage());
    // Exit code 2 is for bad options and 1 is for a bus that could not be created.
    return 2;
  }
  if (options.help) {
    std::fputs(SimUsage(), stdout);
    return 0;
  }

  // The bus thread inherits this mask, so the signals reach sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  PtyBus bus(options.port);
  if (!bus.Ok()) {
    std::fprintf(stderr, "veyra-reader-sim: cannot create the pseudo-terminal or the link for %s\n",
                 options.port.c_str());
    return 1;
  }
  for (const auto& config : options.readers) {
    SimReader& reader = bus.AddReader(config);
    if (options.verbose) {
      uint8_t id = config.id;
      // The reader id is copied into the hook, which runs later on the bus thread.
      reader.SetCommandHook([id](const SimCommand& command) { PrintCommand(id, command); });
    }
  }
  bus.SetPacing(options.pace, options.baud);
  bus.Start();

  std::printf("Serving %s on %s\n  link %s -> %s\n", options.port.c_str(), bus.SlavePath().c_str(),
              bus.LinkPath().c_str(), bus.SlavePath().c_str());
  for (const auto& r : options.readers) {
    // The firmware version is printed as its four bytes, from the high byte to the low byte.
    std::printf("  reader id %u, password \"%s\", %d users, baud code %u, firmware %u.%u.%u.%u\n", r.id,
                r.password.c_str(), r.users, r.baudCode, r.firmwareVersion >> 24, (r.firmwareVersion >> 16) & 0xFF,
                (r.firmwareVersion >> 8) & 0xFF, r.firmwareVersion & 0xFF);
  }
  if (options.pace) {
    if (options.baud)
      std::printf("  paced at %u bit/s\n", options.baud);
    else
      std::printf("  paced at the rate the console sets\n");
  }
  std::printf("Press Ctrl+C to stop.\n");
  std::fflush(stdout);

  int signal = 0;
  // Blocks until SIGINT or SIGTERM arrives. Returning from main then destroys the bus.
  sigwait(&stopSignals, &signal);
  std::printf("Stopping; removing %s.\n", bus.LinkPath().c_str());
  return 0;  // the bus stops and removes its link on the way out
}
