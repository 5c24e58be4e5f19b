// directory list/add/remove/photo: All Employee Manage without a window, so
// its checks, questions and messages are the ones the console gives.
#include <fcntl.h>
#include <unistd.h>

#include <set>

#include "cli/cli_commands.h"
#include "cli/cli_dialog_host.h"
#include "cli/text_table.h"
#include "platform/file_io.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "ui/directory/all_emp_manage_dlg.h"
#include "ui/directory/directory_texts.h"

namespace {

// Opens All Employee Manage on the session's store, with its message boxes sent to the session's
// messages. Opening it in the constructor fills the user list before any command reads it.
class CHeadlessDirectory {
 public:
  explicit CHeadlessDirectory(CCliSession& session) : dialog(session.process.store), host(dialog, session.messages) {
    host.Open();
  }
  // Compares the ID column's text with the decimal form of `userId`; -1 when no row matches.
  int RowOf(uint32_t userId) const {
    for (int row = 0; row < dialog.userList.GetItemCount(); ++row)
      if (dialog.userList.GetItemText(row, DIRECTORY_COL_USER_ID) == FromUtf8(std::to_string(userId))) return row;
    return -1;
  }

  CAllEmpManageDlg dialog;
  CCliDialogHost host;  // declared after the dialog, so it detaches first
};

// Reports the command's own refusals through the same messages the dialog uses for its refusals.
void Complain(CCliSession& session, const std::string& text) {
  session.messages.Show(FromUtf8(text), {}, MB_ICON_ERROR, MB_BUTTONS_OK);
}

}  // namespace

// The table copies the list's headings and cells as shown. Each JSON entry adds a photo flag from
// the store record. The flag is false when the record cannot be read or holds no photo bytes.
CommandOutput RunDirectoryList(CCliSession& session) {
  CHeadlessDirectory directory(session);
  CReportCtrl& list = directory.dialog.userList;
  std::vector<std::u16string> headers;
  for (int column = 0; column < list.GetColumnCount(); ++column) headers.push_back(list.GetColumn(column).heading);
  std::vector<std::vector<std::u16string>> rows;
  nlohmann::ordered_json users = nlohmann::ordered_json::array();
  for (int row = 0; row < list.GetItemCount(); ++row) {
    std::vector<std::u16string> cells;
    for (int column = 0; column < list.GetColumnCount(); ++column) cells.push_back(list.GetItemText(row, column));
    const uint32_t userId = static_cast<uint32_t>(std::stoul(ToUtf8(cells[DIRECTORY_COL_USER_ID])));
    UserRecord record{};
    const bool hasPhoto = session.process.store.GetUser(userId, record) == STORE_OK && record.photoLength > 0;
    users.push_back({{"userId", userId}, {"name", ToUtf8(cells[DIRECTORY_COL_NAME])}, {"photo", hasPhoto}});
    rows.push_back(std::move(cells));
  }
  return {EXIT_OK, nlohmann::ordered_json{{"users", users}}, TextTable(headers, rows)};
}

CommandOutput RunDirectoryAdd(CCliSession& session, const CliRequest& request) {
  CHeadlessDirectory directory(session);
  CAllEmpManageDlg& dialog = directory.dialog;
  const std::u16string photoPath = FromUtf8(request.file);
  // With --file, the file chooser is replaced by a callback that returns that path, so OnOpenPhoto
  // loads it as if the operator had picked it. A file that gives no picture stops the command
  // before Register.
  if (!request.file.empty()) {
    dialog.choosePhotoFile = [&photoPath](const std::vector<FileTypeFilter>&, std::u16string& path) {
      path = photoPath;
      return true;
    };
    dialog.OnOpenPhoto();
    if (!dialog.photo.HasPicture()) {
      Complain(session, request.file + " could not be read as a picture.");
      return {EXIT_WORK_FAILED};
    }
  }
  // Running the command is the operator's Yes to replacing an entry.
  session.messages.AnswerYesTo(LoadResString(IDS_OVERWRITE_USER));
  // The fields are filled as the operator would type them, then Register runs its own checks.
  dialog.userIdText = FromUtf8(std::to_string(request.userId));
  dialog.nameText = FromUtf8(request.name);
  const size_t shown = session.messages.Count();
  dialog.OnRegister();
  const auto userId = static_cast<uint32_t>(request.userId);
  // Every refusal of Register is a message box; the overwrite question is not one.
  UserRecord record{};
  // Success needs the store to hold the user under the name just entered, and no new message
  // unless the last one is the overwrite question. Example: with 3 messages before and the
  // question as the 4th, the user counts as stored.
  const bool stored = session.process.store.GetUser(userId, record) == STORE_OK &&
                      NameFieldText(record.name) == dialog.nameText &&
                      (session.messages.Count() == shown ||
                       session.messages.Last() == LoadResString(IDS_OVERWRITE_USER));
  if (!stored) return {EXIT_WORK_FAILED};
  return {EXIT_OK,
          nlohmann::ordered_json{{"userId", userId}, {"name", request.name}, {"photo", record.photoLength > 0}},
          "User " + std::to_string(userId) + " registered\n"};
}

CommandOutput RunDirectoryRemove(CCliSession& session, const CliRequest& request) {
  CHeadlessDirectory directory(session);
  // The set drops repeated ids and lists the removed ones in ascending order. An unknown id stops
  // the command before OnDeleteUsers runs, so nothing is deleted.
  std::set<uint32_t> removed;
  for (int64_t id : request.userIds) {
    const int row = directory.RowOf(static_cast<uint32_t>(id));
    if (row < 0) {
      Complain(session, "User " + std::to_string(id) + " is not in the directory; nothing was deleted.");
      return {EXIT_WORK_FAILED};
    }
    directory.dialog.userList.SetCheck(row, true);
    removed.insert(static_cast<uint32_t>(id));
  }
  // Running the command answers the delete question Yes.
  session.messages.AnswerYesTo(LoadResString(IDS_DELETE_USER));
  directory.dialog.OnDeleteUsers();
  nlohmann::ordered_json ids = nlohmann::ordered_json::array();
  for (uint32_t id : removed) {
    // A ticked user still in the store fails the whole command.
    if (session.process.store.UserExists(id)) return {EXIT_WORK_FAILED};
    ids.push_back(id);
  }
  return {EXIT_OK, nlohmann::ordered_json{{"removed", ids}},
          std::to_string(removed.size()) + " users removed from the directory\n"};
}

CommandOutput RunDirectoryPhoto(CCliSession& session, const CliRequest& request) {
  const auto userId = static_cast<uint32_t>(request.userId);
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  // On success GetUserPhoto hands back an allocated buffer; it is freed with delete[] once the
  // write is done, whether the write worked or not.
  if (session.process.store.GetUserPhoto(userId, bytes, length) != STORE_OK) {
    Complain(session, "User " + std::to_string(userId) + " has no photo.");
    return {EXIT_WORK_FAILED};
  }
  // An existing file is truncated and replaced. A failed open, write or close all count as "could
  // not be written".
  int fd = open(request.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool written = fd >= 0 && WriteAll(fd, bytes, length);
  if (fd >= 0 && close(fd) != 0) written = false;
  delete[] bytes;
  if (!written) {
    Complain(session, request.file + " could not be written.");
    return {EXIT_WORK_FAILED};
  }
  return {EXIT_OK, nlohmann::ordered_json{{"userId", userId}, {"bytes", length}, {"file", request.file}},
          std::to_string(length) + " bytes written to " + request.file + "\n"};
}
