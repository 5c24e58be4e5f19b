/*
 * Turns the simulator's command line into SimOptions. ParseSimOptions walks argv, ParseReaderSpec
 * fills one SimReaderConfig per --reader, and ParseNumber checks every numeric value against a
 * range. Per-reader auto polls and baud code are settled only after all arguments are read, so
 * --auto and --baud also affect readers named before them.
 */
#include "reader-sim/sim_options.h"

#include <cstdlib>
#include <sstream>

namespace {

// strtoul with base 0 also takes hex written with 0x and octal with a leading 0; value is written
// even when false is returned.
bool ParseNumber(const std::string& text, unsigned long max, unsigned long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtoul(text.c_str(), &end, 0);
  // The whole text must be consumed, and a leading minus is refused outright, since strtoul would
  // accept and negate it.
  return *end == '\0' && value <= max && text[0] != '-';
}

// "1.2.3.4" (most significant first) or a plain number.
bool ParseFirmware(const std::string& text, uint32_t& version) {
  std::stringstream in(text);
  std::string part;
  uint32_t value = 0;
  int parts = 0;
  while (std::getline(in, part, '.')) {
    unsigned long byte;
    if (!ParseNumber(part, 255, byte)) return false;
    value = (value << 8) | static_cast<uint32_t>(byte);
    ++parts;
  }
  // Only exactly four parts count as the dotted form; any other count falls through to reading the
  // whole text as one number.
  if (parts == 4) {
    version = value;
    return true;
  }
  unsigned long plain;
  if (!ParseNumber(text, 0xFFFFFFFFul, plain)) return false;
  version = static_cast<uint32_t>(plain);
  return true;
}

}  // namespace

// Maps a line rate to the reader's baud code; 0 marks an unsupported rate, which ParseSimOptions
// treats as an error.
uint8_t BaudCode(uint32_t baud) {
  switch (baud) {
    case 9600: return 1;
    case 19200: return 2;
    case 38400: return 3;
    case 57600: return 4;
    case 115200: return 5;
    default: return 0;
  }
}

bool ParseReaderSpec(const std::string& text, SimReaderConfig& config, std::string& error) {
  std::stringstream in(text);
  std::string item;
  // An item without '=' gets an empty value, and an empty item such as the middle of
  // "id=1,,users=2" gets an empty key and fails as unknown. Empty text yields no items and
  // succeeds.
  while (std::getline(in, item, ',')) {
    size_t eq = item.find('=');
    std::string key = item.substr(0, eq);
    std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
    unsigned long n = 0;
    bool ok = true;
    // Fields are written before their check, so a failing item can leave config partly changed; a
    // later item overrides an earlier one with the same key.
    if (key == "id") {
      ok = ParseNumber(value, 255, n) && n >= 1;
      config.id = static_cast<uint8_t>(n);
    } else if (key == "password") {
      // Requires an '=': "password=" sets an empty password, while a bare "password" is refused.
      ok = eq != std::string::npos && value.size() <= SIM_PASSWORD_SIZE;
      config.password = value;
    } else if (key == "users") {
      ok = ParseNumber(value, 10000, n);
      config.users = static_cast<int>(n);
    } else if (key == "threshold") {
      ok = ParseNumber(value, 5, n) && n >= 1;
      config.detectThreshold = static_cast<uint8_t>(n);
    } else if (key == "auto") {
      ok = ParseNumber(value, 1000, n);
      config.autoPresencePolls = static_cast<int>(n);
    } else if (key == "flipuser") {
      ok = ParseNumber(value, 0xFFFFFFFFul, n) && n >= 1;
      config.flipUser = static_cast<uint32_t>(n);
    } else if (key == "firmware") {
      ok = ParseFirmware(value, config.firmwareVersion);
    } else {
      error = "unknown reader setting '" + key + "'";
      return false;
    }
    if (!ok) {
      error = "bad value for " + key + ": '" + value + "'";
      return false;
    }
  }
  return true;
}

// Options are applied left to right, later ones overriding earlier ones; the first bad argument
// stops parsing and leaves its message in error.
bool ParseSimOptions(int argc, char** argv, SimOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Consumes the next argument as this option's value by advancing i, or fails when the option
    // is the last argument.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    unsigned long n = 0;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--pace") {
      options.pace = true;
    } else if (arg == "--verbose" || arg == "-v") {
      options.verbose = true;
    } else if (arg == "--port") {
      if (!value(v)) return false;
      // Requires "COM" followed by a number 1..255, as in COM3; "COM" alone is too short.
      if (v.size() < 4 || v.compare(0, 3, "COM") != 0 || !ParseNumber(v.substr(3), 255, n) || n < 1) {
        error = "--port takes COM1 .. COM255, not '" + v + "'";
        return false;
      }
      options.port = v;
    } else if (arg == "--reader") {
      if (!value(v)) return false;
      SimReaderConfig config;
      // -2 marks "not given", so that an --auto later on the line still applies; the loop below
      // the argument scan resolves it.
      config.autoPresencePolls = -2;  // not given: the --auto default applies
      if (!ParseReaderSpec(v, config, error)) return false;
      options.readers.push_back(config);
    } else if (arg == "--baud") {
      if (!value(v)) return false;
      // The number must also be one of the five rates BaudCode knows, so 14400 is refused.
      if (!ParseNumber(v, 115200, n) || !BaudCode(static_cast<uint32_t>(n))) {
        error = "--baud takes 9600, 19200, 38400, 57600 or 115200";
        return false;
      }
      options.baud = static_cast<uint32_t>(n);
    } else if (arg == "--auto") {
      if (!value(v)) return false;
      if (!ParseNumber(v, 1000, n)) {
        error = "--auto takes a number of polls";
        return false;
      }
      options.autoPolls = static_cast<int>(n);
    } else {
      error = "unknown option '" + arg + "'";
      return false;
    }
  }
  // Without any --reader, one default reader is served, also marked to take the --auto value.
  if (options.readers.empty()) {
    options.readers.push_back({});
    options.readers.back().autoPresencePolls = -2;
  }
  for (auto& r : options.readers) {
    if (r.autoPresencePolls == -2) r.autoPresencePolls = options.autoPolls;
    // Only an explicit --baud overrides each reader's own baud code.
    if (options.baud) r.baudCode = BaudCode(options.baud);
  }
  return true;
}

const char* SimUsage() {
  return "veyra-reader-sim: simulated fingerprint and card access readers on a serial line\n"
         "\n"
         "Usage: veyra-reader-sim [--port COMn] [--reader SETTINGS]... [--baud RATE] [--pace]\n"
         "                        [--auto POLLS] [--verbose]\n"
         "\n"
         "Creates a pseudo-terminal, links it as COMn into the console's port map\n"
         "($XDG_CONFIG_HOME/VeyraControl/ports/COMn) and serves the readers on it as on an\n"
         "RS485 bus until Ctrl+C, then removes the link. Register a reader in the console\n"
         "with that COM port, its id, password and baud rate.\n"
         "\n"
         "  --port COMn        the port name to link (default COM1)\n"
         "  --reader SETTINGS  one reader on the bus; comma-separated settings:\n"
         "                       id=N          device id 1..255 (default 1)\n"
         "                       password=TXT  device password, up to 14 bytes (default empty)\n"
         "                       users=N       N users with a card and two fingerprints\n"
         "                       firmware=A.B.C.D, threshold=1..5, auto=POLLS\n"
         "                       flipuser=U    store every template written for user U with\n"
         "                                     its middle byte inverted (a faulty memory)\n"
         "                     repeat for several readers; a packet for id 0 is answered by the\n"
         "                     first reader only\n"
         "  --baud RATE        the readers' baud rate (9600 .. 115200) and the pacing rate\n"
         "  --pace             send no faster than the line would (10 bits a byte); without\n"
         "                     --baud the rate is the one the console set on the line\n"
         "  --auto POLLS       the simulated operator puts a finger or card on the reader after\n"
         "                     POLLS polls and lifts the finger after POLLS more (default 3)\n"
         "  --verbose          print every command the readers receive\n"
         "  --help             this text\n"
         "\n"
         "Example: veyra-reader-sim --port COM1 --reader id=1,password=1234,users=20 --reader id=2\n";
}
