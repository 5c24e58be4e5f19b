#pragma once
// veyractl's command line: the subcommand, its arguments, and the checks
// that refuse bad values before anything is opened.
#include <cstdint>
#include <string>
#include <vector>

enum class CliCommand { Devices, Scan, Info, Probe, Add, Remove, Users, Export, Import, Backup, Restore, Enroll,
                        DirectoryList, DirectoryAdd, DirectoryRemove, DirectoryPhoto, DeleteUser, DeleteAll,
                        Upload, Download };

struct CliRequest {
  CliCommand command = CliCommand::Devices;
  bool json = false;
  bool debug = false;    // keep the diagnostic lines on stderr
  int deviceId = 0;      // 1..255; 0 = not given (probe without --id)
  std::string name;      // UTF-8, at most 31 characters
  int portIndex = 0;     // COM1 = 0
  int baudIndex = 0;     // index into BAUD_RATES
  std::string password;  // UTF-8, at most 14 characters
  bool usb = false;
  std::string file;  // export, import, backup, restore
  // enroll
  int64_t userId = 0;
  bool card = false;
  int finger = -1;  // 0 or 1; -1 = not given
  bool update = false;
  std::vector<int64_t> userIds;  // directory remove, delete-user, --user of upload and download
  bool yes = false;              // delete-all
  // upload, download
  bool linkGiven = false;         // --port and --baud, or --usb: how to reach a reader not registered
  std::vector<int> targetIds;     // download --to, in the order given
  int sourceId = 0;               // download --from; 0 = the first target
  bool verify = false;
};

enum CliParseResult { CLI_RUN, CLI_HELP_SHOWN, CLI_BAD_USAGE };

// Help goes to stdout, a refusal (with its reason) to stderr.
CliParseResult ParseCommandLine(int argc, const char* const* argv, CliRequest& request);
