#include "cli/command_line.h"

#include <strings.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/version_report.h"
#include "link/communication.h"
#include "platform/imaging.h"
#include "platform/text_codec.h"
#include "store/record_layouts.h"
#include "ui/storable_text.h"

namespace {

constexpr size_t DEVICE_NAME_LIMIT = RECORD_NAME_UNITS - 1;
constexpr size_t DEVICE_PASSWORD_LIMIT = DEVICE_PASSWORD_SIZE;

std::vector<std::string> PortNames() {
  std::vector<std::string> names;
  for (int port = 1; port <= COM_PORT_COUNT; ++port) names.push_back("COM" + std::to_string(port));
  return names;
}

std::vector<std::string> BaudNames() {
  std::vector<std::string> names;
  for (uint32_t rate : BAUD_RATES) names.push_back(std::to_string(rate));
  return names;
}

// Port names in any case ("com1" too).
int IndexOf(const std::vector<std::string>& names, const std::string& value) {
  for (size_t i = 0; i < names.size(); ++i)
    if (strcasecmp(names[i].c_str(), value.c_str()) == 0) return static_cast<int>(i);
  return -1;
}

// Text that would not be stored exactly as typed is refused, never changed.
// Lengths count UTF-16 units, as the record fields and the console's form do.
enum class TextKind { Name, Password };
CLI::Validator StorableText(TextKind kind, size_t limit, const std::string& what) {
  return CLI::Validator(
      [kind, limit, what](std::string& value) -> std::string {
        if (!IsUtf8(value)) return what + " is not valid UTF-8 text";
        std::u16string text = FromUtf8(value);
        if (kind == TextKind::Name && !NameStorable(text))
          return what + " holds line ends or control characters, which cannot be stored";
        if (kind == TextKind::Password && !PasswordStorable(text))
          return what + " holds characters outside the Windows-1252 code page, which cannot be stored";
        if (text.size() <= limit) return {};
        return what + " is too long: at most " + std::to_string(limit) + " characters can be stored";
      },
      "at most " + std::to_string(limit) + " characters");
}

// The library would read "010" as octal 8 and "0x10" as 16; an id is decimal.
CLI::Validator DecimalId() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
          return "the id must be a decimal number from 1 to 255";
        value.erase(0, std::min(value.find_first_not_of('0'), value.size() - 1));
        return {};
      },
      "decimal");
}

void AddDeviceIdArgument(CLI::App& command, int& id) {
  command.add_option("ID", id, "device id of a registered reader (1-255)")
      ->required()
      ->transform(DecimalId())
      ->check(CLI::Range(1, 255));
}

void AddLinkOptions(CLI::App& command, std::string& port, std::string& baud) {
  command.add_option("--port", port, "COM port the reader is on (COM1-COM8)")
      ->required()
      ->check(CLI::IsMember(PortNames(), CLI::ignore_case));
  command.add_option("--baud", baud, "baud rate (9600, 19200, 38400, 57600 or 115200)")
      ->required()
      ->check(CLI::IsMember(BaudNames()));
}

}  // namespace

CliParseResult ParseCommandLine(int argc, const char* const* argv, CliRequest& request) {
  CLI::App app{
      "veyractl: the VeyraControl console's work from the command line.\n"
      "Messages go to stderr, data to stdout; exit code 0 success, 1 the work failed, 2 bad usage.",
      "veyractl"};
  app.require_subcommand(1, 1);
  app.fallthrough();  // --json after the subcommand too
  app.add_flag("--json", request.json, "print one JSON document instead of text");
  app.add_flag("--debug", request.debug, "also print the diagnostic lines on stderr");
  // CLI11 adds its own line end.
  std::string version = VersionReport("veyractl", ImagingLibraryVersion());
  version.pop_back();
  app.set_version_flag("--version", version, "print the version and the libraries in use");

  std::string port, baud;
  CLI::App* devices =
      app.add_subcommand("devices", "list the registered readers as Device Manage shows them");
  CLI::App* scan =
      app.add_subcommand("scan", "probe every registered reader on its serial line: On-line / Off-Line");
  CLI::App* info = app.add_subcommand("info", "Get Information from a registered reader and store it");
  AddDeviceIdArgument(*info, request.deviceId);

  CLI::App* probe =
      app.add_subcommand("probe", "Get Information from a reader that is not registered; stores nothing");
  AddLinkOptions(*probe, port, baud);
  probe
      ->add_option("--id", request.deviceId,
                   "address this device id instead of id 0 (several readers on one bus)")
      ->transform(DecimalId())
      ->check(CLI::Range(1, 255));
  probe->add_option("--password", request.password, "device password")
      ->check(StorableText(TextKind::Password, DEVICE_PASSWORD_LIMIT, "the password"));

  CLI::App* add = app.add_subcommand(
      "add", "register a reader as Device Manage's Add does (the reader is not contacted)");
  add->add_option("--name", request.name, "device name")
      ->required()
      ->check(StorableText(TextKind::Name, DEVICE_NAME_LIMIT, "the name"));
  add->add_option("--id", request.deviceId, "device id (1-255)")
      ->required()
      ->transform(DecimalId())
      ->check(CLI::Range(1, 255));
  AddLinkOptions(*add, port, baud);
  add->add_option("--password", request.password, "device password")
      ->check(StorableText(TextKind::Password, DEVICE_PASSWORD_LIMIT, "the password"));
  add->add_flag("--usb", request.usb, "the reader is on the USB link");

  CLI::App* remove = app.add_subcommand("remove", "delete a reader and the PC's enrolment records for it");
  AddDeviceIdArgument(*remove, request.deviceId);
  CLI::App* users = app.add_subcommand("users", "the PC's enrolment records of a reader, with names");
  AddDeviceIdArgument(*users, request.deviceId);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) {  // --help
      app.exit(error);
      return CLI_HELP_SHOWN;
    }
    std::fprintf(stderr, "veyractl: %s\nRun with --help for more information.\n", error.what());
    return CLI_BAD_USAGE;
  }

  const std::pair<CLI::App*, CliCommand> commands[] = {
      {devices, CliCommand::Devices}, {scan, CliCommand::Scan}, {info, CliCommand::Info},
      {probe, CliCommand::Probe},     {add, CliCommand::Add},   {remove, CliCommand::Remove},
      {users, CliCommand::Users},
  };
  for (const auto& [command, code] : commands)
    if (command->parsed()) request.command = code;
  request.portIndex = IndexOf(PortNames(), port);
  request.baudIndex = IndexOf(BaudNames(), baud);
  return CLI_RUN;
}
