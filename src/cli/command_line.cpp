/*
 * Builds veyractl's command line with CLI11: global flags, one subcommand per console action, and
 * a nested directory group. Each option is bound straight into the caller's CliRequest. After
 * parsing, it records which leaf subcommand ran and enforces the rules CLI11 cannot express:
 * enroll needs --card or --finger, and delete-all needs --yes. It then turns the --port and --baud
 * text into table indexes. The result is CLI_HELP_SHOWN, CLI_RUN, or CLI_BAD_USAGE after a line on
 * stderr.
 */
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

// StorableText counts both limits in UTF-16 units, and a name gets one unit fewer than
// RECORD_NAME_UNITS.
constexpr size_t DEVICE_NAME_LIMIT = RECORD_NAME_UNITS - 1;
constexpr size_t DEVICE_PASSWORD_LIMIT = DEVICE_PASSWORD_SIZE;

std::vector<std::string> PortNames() {
  std::vector<std::string> names;
  // The position of a name here is the port number minus one, and that position is what portIndex
  // receives.
  for (int port = 1; port <= COM_PORT_COUNT; ++port) names.push_back("COM" + std::to_string(port));
  return names;
}

std::vector<std::string> BaudNames() {
  std::vector<std::string> names;
  // Kept in BAUD_RATES order, so an index found in this list also indexes BAUD_RATES.
  for (uint32_t rate : BAUD_RATES) names.push_back(std::to_string(rate));
  return names;
}

// Port names in any case ("com1" too).
int IndexOf(const std::vector<std::string>& names, const std::string& value) {
  // Returns -1 when nothing matches, including the empty string an option not given leaves behind.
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
        // The checks run in order and the first failure's text becomes CLI11's error, while an
        // empty return accepts the value unchanged.
        if (!IsUtf8(value)) return what + " is not valid UTF-8 text";
        std::u16string text = FromUtf8(value);
        if (kind == TextKind::Name && !NameStorable(text))
          return what + " holds line ends or control characters, which cannot be stored";
        if (kind == TextKind::Password && !PasswordStorable(text))
          return what + " holds characters outside the Windows-1252 code page, which cannot be stored";
        // size() counts UTF-16 units, so a character outside the Basic Multilingual Plane uses two
        // units of the limit.
        if (text.size() <= limit) return {};
        return what + " is too long: at most " + std::to_string(limit) + " characters can be stored";
      },
      "at most " + std::to_string(limit) + " characters");
}

// The library would read "010" as octal 8 and "0x10" as 16; an id is decimal.
CLI::Validator DecimalId() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        // Only digits pass, so signs, spaces, "0x10" and the empty string are refused here.
        if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
          return "the id must be a decimal number from 1 to 255";
        // Strips leading zeros but always keeps the last character: "010" becomes "10" and "000"
        // becomes "0", which the 1-255 range then refuses.
        value.erase(0, std::min(value.find_first_not_of('0'), value.size() - 1));
        return {};
      },
      "decimal");
}

void AddDeviceIdArgument(CLI::App& command, int& id,
                         const std::string& description = "device id of a registered reader (1-255)") {
  // DecimalId is added before the range check, so Range sees plain decimal digits.
  command.add_option("ID", id, description)
      ->required()
      ->transform(DecimalId())
      ->check(CLI::Range(1, 255));
}

// Required, or else each needs the other. Returns --port.
CLI::Option* AddLinkOptions(CLI::App& command, std::string& port, std::string& baud, bool required = true,
                            const std::string& whose = "the reader is on") {
  CLI::Option* portOption = command.add_option("--port", port, "COM port " + whose + " (COM1-COM8)")
                                ->required(required)
                                ->check(CLI::IsMember(PortNames(), CLI::ignore_case));
  CLI::Option* baudOption = command.add_option("--baud", baud, "baud rate (9600, 19200, 38400, 57600 or 115200)")
                                ->required(required)
                                ->check(CLI::IsMember(BaudNames()));
  // When optional, the two needs() calls mean --port and --baud are given together or not at all.
  if (!required) {
    portOption->needs(baudOption);
    baudOption->needs(portOption);
  }
  return portOption;
}

// --user U, once per user.
void AddUserSelection(CLI::App& command, std::vector<int64_t>& userIds) {
  // Without extra arguments each --user takes exactly one id, so several users need the option
  // repeated.
  command.add_option("--user", userIds, "only this user (repeat for more); default: every user of the list")
      ->allow_extra_args(false)
      ->check(CLI::Range(0LL, 4294967295LL));
}

}  // namespace

CliParseResult ParseCommandLine(int argc, const char* const* argv, CliRequest& request) {
  CLI::App app{
      "veyractl: the VeyraControl console's work from the command line.\n"
      "Messages go to stderr, data to stdout; exit code 0 success, 1 the work failed, 2 bad usage.",
      "veyractl"};
  // Exactly one top-level subcommand must be given.
  app.require_subcommand(1, 1);
  app.fallthrough();  // --json after the subcommand too
  app.add_flag("--json", request.json, "print one JSON document instead of text");
  app.add_flag("--debug", request.debug, "also print the diagnostic lines on stderr");
  // CLI11 adds its own line end.
  std::string version = VersionReport("veyractl", ImagingLibraryVersion());
  version.pop_back();
  app.set_version_flag("--version", version, "print the version and the libraries in use");

  // Shared by probe, add and upload; only one subcommand parses, so at most one of them fills
  // these strings.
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

  CLI::App* exportUsers = app.add_subcommand(
      "export", "write a reader's users from the PC store to FILE: JSON with templates, or CSV (FILE ends in .csv) "
                "without");
  exportUsers->add_option("--device", request.deviceId, "device id of a registered reader (1-255)")
      ->required()
      ->check(CLI::Range(1, 255));
  exportUsers->add_option("FILE", request.file, "the file to write")->required();
  CLI::App* importUsers = app.add_subcommand(
      "import", "read users from an exported FILE into the PC store (no reader is contacted); a bad file changes "
                "nothing");
  importUsers->add_option("FILE", request.file, "a file written by export (.json or .csv)")->required();
  importUsers
      ->add_option("--device", request.deviceId, "store the users under this registered device id instead")
      ->check(CLI::Range(1, 255));
  CLI::App* backup = app.add_subcommand(
      "backup", "write the record files and the settings file to one tar archive with a manifest");
  backup->add_option("FILE", request.file, "the archive to write")->required();
  CLI::App* restore = app.add_subcommand(
      "restore", "check a backup archive, then replace the PC's data with it, keeping the replaced files");
  restore->add_option("FILE", request.file, "an archive written by backup")->required();

  CLI::App* enroll = app.add_subcommand(
      "enroll", "the Enroll dialog: enrol a user's card or finger on a registered reader and record it on the PC");
  AddDeviceIdArgument(*enroll, request.deviceId);
  enroll->add_option("USER", request.userId, "user id (0-4294967295)")->required()->check(CLI::Range(0LL, 4294967295LL));
  CLI::Option* card = enroll->add_flag("--card", request.card, "enrol a card");
  CLI::Option* finger =
      enroll->add_option("--finger", request.finger, "enrol finger 0 or 1")->check(CLI::IsMember({0, 1}));
  // The two options exclude each other here, and the rule that one of them must be given is
  // checked after parsing.
  card->excludes(finger);
  enroll->add_flag("--update", request.update, "replace what the reader already holds for the user");

  CLI::App* directory = app.add_subcommand("directory", "the user directory, as All Employee Manage shows it");
  // directory does nothing alone: one of list, add, remove or photo must follow it.
  directory->require_subcommand(1, 1);
  CLI::App* directoryList = directory->add_subcommand("list", "the users with their names");
  CLI::App* directoryAdd =
      directory->add_subcommand("add", "register a user's name (and photo), replacing an existing entry");
  directoryAdd->add_option("USER", request.userId, "user id (0-4294967295)")
      ->required()
      ->check(CLI::Range(0LL, 4294967295LL));
  directoryAdd->add_option("--name", request.name, "the user's name")->required();
  // CLI::ExistingFile refuses a path that does not exist or that names a directory.
  directoryAdd->add_option("--photo", request.file, "a BMP, JPEG or PNG picture stored as the user's photo")
      ->check(CLI::ExistingFile);
  CLI::App* directoryRemove = directory->add_subcommand("remove", "delete users from the directory");
  // The vector option takes one or more ids after the subcommand, and each is range-checked.
  directoryRemove->add_option("USER", request.userIds, "user ids")->required()->check(CLI::Range(0LL, 4294967295LL));
  CLI::App* directoryPhoto = directory->add_subcommand("photo", "write a user's stored photo to a file");
  directoryPhoto->add_option("USER", request.userId, "user id")->required()->check(CLI::Range(0LL, 4294967295LL));
  directoryPhoto->add_option("--out", request.file, "the file to write (JPEG)")->required();

  CLI::App* deleteUser = app.add_subcommand(
      "delete-user", "Employee Manage's Delete: delete users on a registered reader and the PC's records of them");
  AddDeviceIdArgument(*deleteUser, request.deviceId);
  deleteUser->add_option("USER", request.userIds, "user ids of the PC's list of the reader")
      ->required()
      ->check(CLI::Range(0LL, 4294967295LL));
  CLI::App* deleteAll = app.add_subcommand(
      "delete-all", "Employee Manage's Delete All: every user on a registered reader and the PC's records of them");
  AddDeviceIdArgument(*deleteAll, request.deviceId);
  deleteAll->add_flag("--yes", request.yes, "really delete them all (refused without it)");

  CLI::App* upload = app.add_subcommand(
      "upload", "From Device To PC: copy a reader's users to the PC store; a reader that is not registered is "
                "connected and registered first, with all its users");
  AddDeviceIdArgument(*upload, request.deviceId, "device id of the reader (1-255), registered or not");
  AddUserSelection(*upload, request.userIds);
  upload->add_option("--name", request.name, "register a reader that is not registered under this name")
      ->check(StorableText(TextKind::Name, DEVICE_NAME_LIMIT, "the name"));
  AddLinkOptions(*upload, port, baud, false, "of a reader that is not registered");
  // A reader that is not registered is reached either over USB or through --port with --baud,
  // never both.
  upload->add_flag("--usb", request.usb, "a reader that is not registered is on the USB link")
      ->excludes("--port")
      ->excludes("--baud");
  upload->add_option("--password", request.password, "device password of a reader that is not registered")
      ->check(StorableText(TextKind::Password, DEVICE_PASSWORD_LIMIT, "the password"));

  CLI::App* download = app.add_subcommand(
      "download", "From PC To Device: write the PC's users of one reader to registered readers");
  // With the comma delimiter, "--to 3,5" yields two targets, and each piece passes DecimalId and
  // Range separately.
  download->add_option("--to", request.targetIds, "the readers to write to: ID[,ID...] (1-255)")
      ->required()
      ->delimiter(',')
      ->transform(DecimalId())
      ->check(CLI::Range(1, 255));
  download->add_option("--from", request.sourceId, "whose users the PC's records give (default: the first --to)")
      ->transform(DecimalId())
      ->check(CLI::Range(1, 255));
  AddUserSelection(*download, request.userIds);
  download->add_flag("--verify", request.verify,
                     "read every written template back and compare it; a difference fails the run");

  try {
    // Parsing writes each matched option straight into its bound field of request.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Help and the version flag both arrive as a ParseError with exit code 0; app.exit prints
    // their text.
    if (error.get_exit_code() == 0) {  // --help
      app.exit(error);
      return CLI_HELP_SHOWN;
    }
    // Every other parse error becomes one "veyractl:" line with a hint, and nothing runs.
    std::fprintf(stderr, "veyractl: %s\nRun with --help for more information.\n", error.what());
    return CLI_BAD_USAGE;
  }

  // Only leaves are listed: directory itself is absent, because one of its subcommands is always
  // parsed with it.
  const std::pair<CLI::App*, CliCommand> commands[] = {
      {devices, CliCommand::Devices}, {scan, CliCommand::Scan}, {info, CliCommand::Info},
      {probe, CliCommand::Probe},     {add, CliCommand::Add},   {remove, CliCommand::Remove},
      {users, CliCommand::Users},     {exportUsers, CliCommand::Export}, {importUsers, CliCommand::Import},
      {backup, CliCommand::Backup},   {restore, CliCommand::Restore},       {enroll, CliCommand::Enroll},
      {directoryList, CliCommand::DirectoryList},     {directoryAdd, CliCommand::DirectoryAdd},
      {directoryRemove, CliCommand::DirectoryRemove}, {directoryPhoto, CliCommand::DirectoryPhoto},
      {deleteUser, CliCommand::DeleteUser},           {deleteAll, CliCommand::DeleteAll},
      {upload, CliCommand::Upload},                   {download, CliCommand::Download},
  };
  // One top-level subcommand and, under directory, one leaf are required, so exactly one entry
  // matches.
  for (const auto& [command, code] : commands)
    if (command->parsed()) request.command = code;
  // A negative finger counts as no --finger given.
  if (enroll->parsed() && !request.card && request.finger < 0) {
    std::fprintf(stderr, "veyractl: enroll needs --card or --finger 0|1\nRun with --help for more information.\n");
    return CLI_BAD_USAGE;
  }
  // --yes is a separate flag so that delete-all is refused unless the operator confirms it on the
  // command line.
  if (deleteAll->parsed() && !request.yes) {
    std::fprintf(stderr, "veyractl: delete-all deletes every user on the reader; say so with --yes\n"
                         "Run with --help for more information.\n");
    return CLI_BAD_USAGE;
  }
  // A link counts as given when USB was chosen or a port was named; wherever the options are
  // optional, a baud cannot come without a port.
  request.linkGiven = request.usb || !port.empty();
  // Both indexes are -1 for subcommands without link options, or when no port or baud was given.
  request.portIndex = IndexOf(PortNames(), port);
  request.baudIndex = IndexOf(BaudNames(), baud);
  return CLI_RUN;
}
