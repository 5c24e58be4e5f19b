// veyractl: the console's work from the command line, for scripts and
// schedules. The same logic, store, links, texts and lock as VeyraControl.
#include <cstdio>

#include "cli/cli_commands.h"
#include "cli/cli_session.h"
#include "cli/command_line.h"

namespace {

CommandOutput Run(CCliSession& session, const CliRequest& request) {
  // The narrowing is modulo 256, so a device id of 300 reaches the id-only commands as 44. Import
  // gets request.deviceId unnarrowed, and the commands given the whole request read what they need
  // from it.
  const auto id = static_cast<uint8_t>(request.deviceId);
  switch (request.command) {
    case CliCommand::Devices:
      return RunDevices(session);
    case CliCommand::Scan:
      return RunScan(session);
    case CliCommand::Info:
      return RunInfo(session, id);
    case CliCommand::Probe:
      return RunProbe(session, request);
    case CliCommand::Add:
      return RunAdd(session, request);
    case CliCommand::Remove:
      return RunRemove(session, id);
    case CliCommand::Users:
      return RunUsers(session, id);
    case CliCommand::Export:
      return RunExport(session, id, request.file);
    case CliCommand::Import:
      return RunImport(session, request.file, request.deviceId);
    case CliCommand::Enroll:
      return RunEnroll(session, request);
    case CliCommand::DirectoryList:
      return RunDirectoryList(session);
    case CliCommand::DirectoryAdd:
      return RunDirectoryAdd(session, request);
    case CliCommand::DirectoryRemove:
      return RunDirectoryRemove(session, request);
    case CliCommand::DirectoryPhoto:
      return RunDirectoryPhoto(session, request);
    case CliCommand::Backup:
      return RunBackup(session, request.file);
    case CliCommand::Restore:
      return RunRestore(session, request.file);
    case CliCommand::DeleteUser:
      return RunDeleteUsers(session, request);
    case CliCommand::DeleteAll:
      return RunDeleteAll(session, id);
    case CliCommand::Upload:
      return RunUpload(session, request);
    case CliCommand::Download:
      return RunDownload(session, request);
  }
  // A command value that no case names falls out of the switch and counts as bad usage.
  return {EXIT_BAD_USAGE};
}

}  // namespace

int main(int argc, char** argv) {
  CliRequest request;
  switch (ParseCommandLine(argc, argv, request)) {
    case CLI_HELP_SHOWN:
      return EXIT_OK;
    case CLI_BAD_USAGE:
      return EXIT_BAD_USAGE;
    case CLI_RUN:
      break;
  }
  CCliSession session(request.debug);
  // Start is passed true for every command except Restore. When Start fails, no command runs and
  // the exit is EXIT_WORK_FAILED.
  if (!session.Start(request.command != CliCommand::Restore)) return EXIT_WORK_FAILED;
  CommandOutput output = Run(session, request);
  // An interruption outranks the command's own result: nothing is printed and the exit is
  // EXIT_INTERRUPTED, even after a success.
  if (session.interrupt.Interrupted()) return EXIT_INTERRUPTED;
  // Only a successful command writes to stdout. JSON is indented by two spaces and ends with a
  // newline, and text goes out exactly as the command built it.
  if (output.exitCode == EXIT_OK) {
    // Names from old files may hold text that is not valid UTF-8 once converted.
    const std::string data =
        request.json
            ? output.json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n"
            : output.text;
    std::fwrite(data.data(), 1, data.size(), stdout);
  }
  // The command's own code becomes the exit status, so a failure reports only through it.
  return output.exitCode;
}
