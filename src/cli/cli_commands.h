#pragma once
// The subcommands. Each drives the console's own logic (dialogs, store,
// link) and returns what to print; the messages are already on stderr.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/cli_session.h"
#include "cli/command_line.h"

constexpr int EXIT_OK = 0;
constexpr int EXIT_WORK_FAILED = 1;
constexpr int EXIT_BAD_USAGE = 2;

struct CommandOutput {
  int exitCode = EXIT_OK;
  nlohmann::ordered_json json;  // printed with --json when the work succeeded
  std::string text;             // printed otherwise
};

CommandOutput RunDevices(CCliSession& session);
CommandOutput RunAdd(CCliSession& session, const CliRequest& request);
CommandOutput RunRemove(CCliSession& session, uint8_t id);
CommandOutput RunInfo(CCliSession& session, uint8_t id);
CommandOutput RunProbe(CCliSession& session, const CliRequest& request);
CommandOutput RunScan(CCliSession& session);
CommandOutput RunUsers(CCliSession& session, uint8_t id);
CommandOutput RunExport(CCliSession& session, uint8_t deviceId, const std::string& file);
// `deviceOverride` 0 = the device the file names.
CommandOutput RunImport(CCliSession& session, const std::string& file, int deviceOverride);
CommandOutput RunEnroll(CCliSession& session, const CliRequest& request);
CommandOutput RunDirectoryList(CCliSession& session);
CommandOutput RunDirectoryAdd(CCliSession& session, const CliRequest& request);
CommandOutput RunDirectoryRemove(CCliSession& session, const CliRequest& request);
CommandOutput RunDirectoryPhoto(CCliSession& session, const CliRequest& request);
CommandOutput RunBackup(CCliSession& session, const std::string& archive);
CommandOutput RunDeleteUsers(CCliSession& session, const CliRequest& request);
CommandOutput RunDeleteAll(CCliSession& session, uint8_t deviceId);
// A reader not registered is connected and registered first (--name and a link).
CommandOutput RunUpload(CCliSession& session, const CliRequest& request);
CommandOutput RunDownload(CCliSession& session, const CliRequest& request);
// Call on a session started without opening the store.
CommandOutput RunRestore(CCliSession& session, const std::string& archive);

// "Please Select Device" when `id` is not registered; the subcommand then fails.
bool RequireRegistered(CCliSession& session, uint8_t id);
