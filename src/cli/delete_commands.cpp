// delete-user and delete-all: Employee Manage's Delete and Delete All without
// a window. The reader is connected and written by the dialog's own worker.
#include <algorithm>

#include "cli/cli_commands.h"
#include "cli/cli_dialog_host.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "ui/enrol/employee_manage_dlg.h"
#include "ui/enrol/enroll_texts.h"
#include "ui/enrol/enrolled_users.h"
#include "ui/user_id_text.h"
#include "ui/window_messages.h"

namespace {

class CHeadlessEmployeeManage {
 public:
  explicit CHeadlessEmployeeManage(CCliSession& session)
      : dialog(session.process.store, session.process.connection), host(dialog, session.messages) {
    host.Open();
  }

  // Chooses the reader in the device box, as the operator does; its users fill the list.
  bool SelectDevice(CRecordStore& store, uint8_t id) {
    DeviceRecord registered{};
    if (store.GetDevice(id, &registered) != STORE_OK) return false;
    const std::u16string name(NameFieldText(registered.name));
    for (size_t i = 0; i < dialog.deviceNames.size(); ++i) {
      if (dialog.deviceNames[i] != name) continue;
      dialog.deviceSelection = static_cast<int>(i);
      dialog.OnDeviceSelectionChanged();
      return dialog.currentDeviceId == id;
    }
    return false;
  }

  int RowOf(uint32_t userId) const {
    for (int row = 0; row < dialog.userList.GetItemCount(); ++row)
      if (TextToNumber(dialog.userList.GetItemText(row, ENROLLED_COL_USER_ID)) == userId) return row;
    return -1;
  }

  // Starts the work with `button` and waits for the worker. The dialog says
  // nothing when the work succeeds: any message is a failure it reports.
  // Ctrl-C closes the dialog, which stops the worker before its next user.
  CommandOutput Work(CCliSession& session, void (CEmployeeManageDlg::*button)()) {
    const size_t shown = session.messages.Count();
    (dialog.*button)();
    if (!dialog.WorkerRunning()) return {EXIT_WORK_FAILED};
    CCancelOnInterrupt cancel(session, host, [this] { dialog.OnCancel(); });
    host.PumpUntil(WM_USER_WORK_DONE);
    if (host.Ended()) {
      session.messages.Show(LoadResString(IDS_OPERATION_CANCELED), {}, MB_ICON_NONE, MB_BUTTONS_OK);
      return {EXIT_INTERRUPTED};
    }
    return {session.messages.Count() == shown ? EXIT_OK : EXIT_WORK_FAILED};
  }

  CEmployeeManageDlg dialog;
  CCliDialogHost host;  // declared after the dialog, so it detaches first
};

// What the PC still records of `ids` on the reader.
std::vector<uint32_t> StillRecorded(CRecordStore& store, uint8_t deviceId, const std::vector<uint32_t>& ids) {
  std::vector<uint32_t> left;
  for (const EnrolledUser& user : ReadEnrolledUsers(store, deviceId))
    if (ids.empty() || std::find(ids.begin(), ids.end(), user.userId) != ids.end())
      left.push_back(user.userId);
  return left;
}

}  // namespace

CommandOutput RunDeleteUsers(CCliSession& session, const CliRequest& request) {
  const auto deviceId = static_cast<uint8_t>(request.deviceId);
  CRecordStore& store = session.process.store;
  if (!RequireRegistered(session, deviceId)) return {EXIT_WORK_FAILED};
  CHeadlessEmployeeManage manage(session);
  if (!manage.SelectDevice(store, deviceId)) return {EXIT_WORK_FAILED};
  // Only rows of the list can be ticked; an id the PC does not know on this
  // reader refuses the whole command before the reader is touched.
  std::vector<uint32_t> ids;
  for (int64_t id : request.userIds) {
    const auto userId = static_cast<uint32_t>(id);
    const int row = manage.RowOf(userId);
    if (row < 0) {
      session.messages.Show(
          FromUtf8("User " + std::to_string(userId) + " is not in the user list of device " +
                   std::to_string(deviceId) + "; nothing was deleted."),
          {}, MB_ICON_ERROR, MB_BUTTONS_OK);
      return {EXIT_WORK_FAILED};
    }
    manage.dialog.userList.SetCheck(row, true);
    if (std::find(ids.begin(), ids.end(), userId) == ids.end()) ids.push_back(userId);
  }
  const CommandOutput worked = manage.Work(session, &CEmployeeManageDlg::OnDelete);
  if (worked.exitCode != EXIT_OK) return worked;

  nlohmann::ordered_json deleted = nlohmann::ordered_json::array();
  const std::vector<uint32_t> left = StillRecorded(store, deviceId, ids);
  for (uint32_t id : ids)
    if (std::find(left.begin(), left.end(), id) == left.end()) deleted.push_back(id);
  if (!left.empty()) return {EXIT_WORK_FAILED};
  return {EXIT_OK, nlohmann::ordered_json{{"deviceId", deviceId}, {"deleted", deleted}},
          std::to_string(deleted.size()) + " users deleted on device " + std::to_string(deviceId) + "\n"};
}

CommandOutput RunDeleteAll(CCliSession& session, uint8_t deviceId) {
  CRecordStore& store = session.process.store;
  if (!RequireRegistered(session, deviceId)) return {EXIT_WORK_FAILED};
  CHeadlessEmployeeManage manage(session);
  if (!manage.SelectDevice(store, deviceId)) return {EXIT_WORK_FAILED};
  const size_t recorded = StillRecorded(store, deviceId, {}).size();
  const CommandOutput worked = manage.Work(session, &CEmployeeManageDlg::OnDeleteAll);
  if (worked.exitCode != EXIT_OK) return worked;
  if (!StillRecorded(store, deviceId, {}).empty()) return {EXIT_WORK_FAILED};
  return {EXIT_OK, nlohmann::ordered_json{{"deviceId", deviceId}, {"deletedRecords", recorded}},
          "Every user deleted on device " + std::to_string(deviceId) + " (" + std::to_string(recorded) +
              " records on the PC)\n"};
}
