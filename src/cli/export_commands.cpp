// export, import: one reader's users between the PC store and a file. Import
// never contacts a reader and writes nothing unless the whole file is sound.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "cli/cli_commands.h"
#include "cli/user_export.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"

namespace {

void Complain(CCliSession& session, const std::string& text) {
  session.messages.Show(FromUtf8(text), {}, MB_ICON_ERROR, MB_BUTTONS_OK);
}

// Export and import share this output; for example, 12 users and "exported to" read "12 users of
// device 3 exported to users.csv".
CommandOutput Summary(uint8_t deviceId, size_t users, const std::string& file, const char* verb) {
  nlohmann::ordered_json json = {{"deviceId", deviceId}, {"users", users}, {"file", file}};
  return {EXIT_OK, json,
          std::to_string(users) + " users of device " + std::to_string(deviceId) + " " + verb + " " + file + "\n"};
}

}  // namespace

CommandOutput RunExport(CCliSession& session, uint8_t deviceId, const std::string& file) {
  if (!RequireRegistered(session, deviceId)) return {EXIT_WORK_FAILED};
  const UserExport data = ReadUserExport(session.process.store, deviceId);
  // FormatOfFile picks the format; any file not taken as CSV is written as JSON.
  const std::string text =
      FormatOfFile(file) == ExportFormat::Csv ? WriteExportCsv(data) : WriteExportJson(data);
  // Mode 0600 limits the new file to its owner. fsync makes the data reach the disk before success
  // is reported.
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const bool written = fd >= 0 && WriteAll(fd, text.data(), text.size()) && fsync(fd) == 0;
  // A failed close sets fd to -1, so the check below reports the write as failed.
  if (fd >= 0 && close(fd) != 0) fd = -1;
  if (!written || fd < 0) {
    Complain(session, file + " could not be written.");
    return {EXIT_WORK_FAILED};
  }
  return Summary(deviceId, data.users.size(), file, "exported to");
}

CommandOutput RunImport(CCliSession& session, const std::string& file, int deviceOverride) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  // The stream state after the copy covers a file that could not be opened or read.
  if (!in) {
    Complain(session, file + " could not be read.");
    return {EXIT_WORK_FAILED};
  }
  UserExport data;
  std::string error;
  const bool parsed = FormatOfFile(file) == ExportFormat::Csv ? ParseExportCsv(content.str(), data, error)
                                                              : ParseExportJson(content.str(), data, error);
  if (!parsed) {
    Complain(session, file + ", " + error + ". Nothing was imported.");
    return {EXIT_WORK_FAILED};
  }
  // A non-zero override replaces the device id recorded in the file; 0 keeps the file's.
  const auto deviceId = static_cast<uint8_t>(deviceOverride ? deviceOverride : data.deviceId);
  if (!RequireRegistered(session, deviceId)) return {EXIT_WORK_FAILED};
  // The store has no rollback, so users written before a refused write stay in it.
  if (!StoreUserExport(session.process.store, data, deviceId)) {
    Complain(session, "The record store refused a write; the import stopped part way.");
    return {EXIT_WORK_FAILED};
  }
  return Summary(deviceId, data.users.size(), file, "imported from");
}
