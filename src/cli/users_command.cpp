// users: the PC's enrolment records of one reader, as Employee Manage lists them.
#include "cli/cli_commands.h"
#include "cli/text_table.h"
#include "platform/text_codec.h"
#include "ui/enrol/enrolled_users.h"

// When RequireRegistered refuses the id, nothing is read and the exit is EXIT_WORK_FAILED. The
// list is built with the same setup and fill functions as the UI, and the text table is read back
// from it cell by cell.
CommandOutput RunUsers(CCliSession& session, uint8_t id) {
  if (!RequireRegistered(session, id)) return {EXIT_WORK_FAILED};
  std::vector<EnrolledUser> users = ReadEnrolledUsers(session.process.store, id);
  CReportCtrl list;
  SetUpEnrolledUserList(list);
  FillEnrolledUserList(list, users);

  std::vector<std::u16string> headers;
  for (int column = 0; column < list.GetColumnCount(); ++column)
    headers.push_back(list.GetColumn(column).heading);
  std::vector<std::vector<std::u16string>> rows;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    std::vector<std::u16string> cells;
    for (int column = 0; column < list.GetColumnCount(); ++column)
      cells.push_back(list.GetItemText(row, column));
    rows.push_back(std::move(cells));
  }

  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (const EnrolledUser& user : users) {
    // The JSON is built from the records themselves, not from the list. A card id of 0 is written
    // as null.
    entries.push_back(
        {{"userId", user.userId},
         {"name", ToUtf8(user.name)},
         {"cardId", user.cardId != 0 ? nlohmann::ordered_json(user.cardId) : nlohmann::ordered_json()},
         {"fp0", user.finger0},
         {"fp1", user.finger1}});
  }
  // Both forms are returned, and main prints the JSON or the table according to the request.
  return {EXIT_OK, nlohmann::ordered_json{{"deviceId", id}, {"users", entries}}, TextTable(headers, rows)};
}
