// upload and download: the Upload/Download dialog's transfers (RunTransfer)
// with the selections a script gives instead of clicks. The log lines go to
// stderr as the dialog's log pane gets them; Ctrl-C is the dialog's Cancel.
#include <algorithm>

#include "cli/cli_commands.h"
#include "cli/cli_progress.h"
#include "cli/headless_connection_setting.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "protocol/result_text.h"
#include "ui/devices/device_texts.h"
#include "ui/devices/form_numbers.h"
#include "ui/enrol/enrolled_users.h"
#include "ui/transfer/log_format.h"
#include "ui/transfer/transfer_operations.h"
#include "ui/transfer/transfer_texts.h"

namespace {

// Where a transfer run by veyractl reports: the log and a progress line on
// stderr, message boxes kept clear of the progress line, Ctrl-C read
// between users or readers.
class CCliTransferReport : public ITransferReport, public IMessageBoxes {
 public:
  CCliTransferReport(CCliSession& session, CRecordStore& records, const TransferJob& running, uint64_t steps)
      : interrupt(session.interrupt), messages(session.messages), store(records), job(running), total(steps) {
    for (uint8_t target : job.targetDeviceIds)
      connecting.push_back(FormatText(LoadResString(IDS_CONNECTING_DEVICE), {DecimalText(target)}));
    // Ctrl-C only marks the run; the transfer stops at its next check.
    interrupt.SetHandler([] {});
    if (total) progress.Show(0, total);
  }
  ~CCliTransferReport() override {
    progress.Finish();
    interrupt.SetHandler(nullptr);
  }
  CCliTransferReport(const CCliTransferReport&) = delete;
  CCliTransferReport& operator=(const CCliTransferReport&) = delete;

  void Log(const std::u16string& text) override {
    progress.Log(text);
    if (text == LoadResString(IDS_OPERATION_CANCELED) + u"\r\n") cancelLogged = true;
    const auto target = std::find(connecting.begin(), connecting.end(), text);
    if (target != connecting.end()) current = job.targetDeviceIds[target - connecting.begin()];
    if (text == u" : " + LoadResString(IDS_FAIL_WORD) + u"\r\n") unreached.push_back(current);
  }

  // Called once a user is done (of each target, for a download).
  void Progress(int percent) override {
    // A new reader's user count is in its register record before its first
    // user is read.
    DeviceRecord source{};
    if (total == 0 && store.GetDevice(job.sourceDeviceId, &source) == STORE_OK) total = source.userCount;
    ++calls;
    const uint64_t byPercent = total * static_cast<uint64_t>(std::clamp(percent, 0, 100)) / 100;
    progress.Show(std::min(std::max(calls, byPercent), total ? total : calls), total);
  }

  bool CancelRequested() override { return interrupt.Interrupted(); }

  int Show(const std::u16string& text, const std::u16string& caption, MessageBoxIcon icon,
           MessageBoxButtons buttons) override {
    int answer = ID_OK;
    progress.Interject([&] { answer = messages.Show(text, caption, icon, buttons); });
    return answer;
  }

  bool cancelLogged = false;
  std::vector<uint8_t> unreached;  // download targets that could not be connected

 private:
  CCliInterrupt& interrupt;
  CCliMessages& messages;
  CRecordStore& store;
  const TransferJob& job;
  uint64_t total;
  uint64_t calls = 0;
  std::vector<std::u16string> connecting;
  uint8_t current = 0;
  CCliProgress progress;
};

// Runs the job as the dialog's worker does and ends as its OnWorkDone does:
// the result's message, "User is empty" for a new reader without users.
// Ctrl-C leaves the cancel text as the last word.
int RunJob(CCliSession& session, TransferJob& job, uint64_t steps,
           std::vector<uint8_t>* unreached = nullptr) {
  CRecordStore& store = session.process.store;
  CCliTransferReport report(session, store, job, steps);
  int result = 0;
  {
    CScopedMessageBoxes boxes(report);
    result = RunTransfer(session.process.connection, store, job, report);
    if (result == TRANSFER_REGISTER_FAILED)
      report.Show(LoadResString(IDS_REGISTERING_FAILED), {}, MB_ICON_NONE, MB_BUTTONS_OK);
    else if (result != RESULT_OK && result != TRANSFER_NOT_CONNECTED)
      report.Show(GetResultText(result), {}, MB_ICON_NONE, MB_BUTTONS_OK);
    if (job.readerHadNoUsers)
      report.Show(LoadResString(IDS_USER_IS_EMPTY), LoadResString(IDS_MSG_CAPTION), MB_ICON_NONE,
                  MB_BUTTONS_OK);
    if (session.interrupt.Interrupted() && !report.cancelLogged)
      report.Log(LoadResString(IDS_OPERATION_CANCELED) + u"\r\n");
  }
  if (unreached) *unreached = report.unreached;
  if (session.interrupt.Interrupted()) return EXIT_INTERRUPTED;
  return result == RESULT_OK ? EXIT_OK : EXIT_WORK_FAILED;
}

// The users of `deviceId`'s list as Upload/Download lists them, or those of
// `wanted` (each must be in the list). False after a message.
bool SelectUsers(CCliSession& session, uint8_t deviceId, const std::vector<int64_t>& wanted,
                 std::vector<uint32_t>& selected) {
  std::vector<uint32_t> listed;
  for (const EnrolledUser& user : ReadEnrolledUsersInStoreOrder(session.process.store, deviceId))
    listed.push_back(user.userId);
  if (listed.empty()) {
    session.messages.Show(LoadResString(IDS_NO_ITEMS_IN_USER_LIST), {}, MB_ICON_NONE, MB_BUTTONS_OK);
    return false;
  }
  if (wanted.empty()) {
    selected = listed;
    return true;
  }
  // The list's order, as selected rows are taken.
  for (int64_t id : wanted) {
    if (std::find(listed.begin(), listed.end(), static_cast<uint32_t>(id)) != listed.end()) continue;
    session.messages.Show(FromUtf8("User " + std::to_string(id) + " is not in the user list of device " +
                                   std::to_string(deviceId) + "; nothing was transferred."),
                          {}, MB_ICON_ERROR, MB_BUTTONS_OK);
    return false;
  }
  for (uint32_t id : listed)
    if (std::find(wanted.begin(), wanted.end(), static_cast<int64_t>(id)) != wanted.end())
      selected.push_back(id);
  return true;
}

nlohmann::ordered_json Ids(const std::vector<uint32_t>& ids) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (uint32_t id : ids) list.push_back(id);
  return list;
}

}  // namespace

CommandOutput RunUpload(CCliSession& session, const CliRequest& request) {
  const auto deviceId = static_cast<uint8_t>(request.deviceId);
  CRecordStore& store = session.process.store;
  TransferJob job;
  job.sourceDeviceId = deviceId;
  uint64_t steps = 0;  // a new reader's count comes with its record
  const bool registered = store.DeviceExists(deviceId);
  if (registered) {
    if (!SelectUsers(session, deviceId, request.userIds, job.selectedUserIds)) return {EXIT_WORK_FAILED};
    job.operation = OP_UPLOAD_USERS;
    steps = job.selectedUserIds.size();
  } else {
    if (request.name.empty() || !request.linkGiven || !request.userIds.empty()) {
      session.messages.Show(
          FromUtf8(
              "Device " + std::to_string(deviceId) +
              " is not registered: give --name and --port with --baud, or --usb, to connect and register it "
              "with all its users (--user needs a registered reader)."),
          {}, MB_ICON_ERROR, MB_BUTTONS_OK);
      return {EXIT_BAD_USAGE};
    }
    ConnectedNewReader reader;
    if (!ConnectNewReader(session, request, reader)) return {EXIT_WORK_FAILED};
    job.operation = OP_UPLOAD_NEW_DEVICE;
    job.newDeviceName = reader.name;
    std::copy(std::begin(reader.password), std::end(reader.password), job.newDevicePassword);
  }
  const int exitCode = RunJob(session, job, steps);
  if (exitCode != EXIT_OK) return {exitCode};

  std::vector<uint32_t> users = job.selectedUserIds;
  if (!registered)
    for (const EnrolledUser& user : ReadEnrolledUsersInStoreOrder(store, deviceId))
      users.push_back(user.userId);
  return {
      EXIT_OK,
      nlohmann::ordered_json{{"deviceId", deviceId}, {"registeredNow", !registered}, {"users", Ids(users)}},
      std::to_string(users.size()) + " users uploaded from device " + std::to_string(deviceId) +
          " to the PC\n"};
}

CommandOutput RunDownload(CCliSession& session, const CliRequest& request) {
  TransferJob job;
  job.operation = OP_DOWNLOAD_REGISTERED;
  for (int target : request.targetIds) {
    const auto id = static_cast<uint8_t>(target);
    if (std::find(job.targetDeviceIds.begin(), job.targetDeviceIds.end(), id) == job.targetDeviceIds.end())
      job.targetDeviceIds.push_back(id);
  }
  job.sourceDeviceId = static_cast<uint8_t>(request.sourceId ? request.sourceId : request.targetIds.front());
  if (!RequireRegistered(session, job.sourceDeviceId)) return {EXIT_WORK_FAILED};
  for (uint8_t target : job.targetDeviceIds)
    if (!RequireRegistered(session, target)) return {EXIT_WORK_FAILED};
  if (!SelectUsers(session, job.sourceDeviceId, request.userIds, job.selectedUserIds))
    return {EXIT_WORK_FAILED};
  job.verifyAfterWrite = request.verify;

  std::vector<uint8_t> unreached;
  const int exitCode =
      RunJob(session, job, job.selectedUserIds.size() * job.targetDeviceIds.size(), &unreached);
  if (exitCode != EXIT_OK) return {exitCode};
  // A reader that could not be connected, or templates that read back
  // different, fail the run; the log has said which.
  if (!unreached.empty() || job.verifyMismatches > 0) return {EXIT_WORK_FAILED};

  nlohmann::ordered_json targets = nlohmann::ordered_json::array();
  std::string names;
  for (uint8_t target : job.targetDeviceIds) {
    targets.push_back(target);
    names += (names.empty() ? "" : ", ") + std::to_string(target);
  }
  return {EXIT_OK,
          nlohmann::ordered_json{{"from", job.sourceDeviceId},
                                 {"to", targets},
                                 {"users", Ids(job.selectedUserIds)},
                                 {"verified", job.verifyAfterWrite},
                                 {"verifyMismatches", job.verifyMismatches}},
          std::to_string(job.selectedUserIds.size()) + " users of device " +
              std::to_string(job.sourceDeviceId) +
              (job.targetDeviceIds.size() > 1 ? " downloaded to devices " : " downloaded to device ") +
              names + "\n"};
}
