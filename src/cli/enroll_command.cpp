// enroll: the Enroll dialog without a window. The link is opened and checked
// first, as Employee Manage does before it opens the dialog; the operator's
// prompts reach stderr as the dialog shows them.
#include <cstdio>

#include "cli/cli_commands.h"
#include "cli/cli_dialog_host.h"
#include "link/device_connect.h"
#include "platform/text_codec.h"
#include "ui/enrol/enroll_dlg.h"
#include "ui/enrol/enrolled_users.h"
#include "ui/window_messages.h"

CommandOutput RunEnroll(CCliSession& session, const CliRequest& request) {
  const auto deviceId = static_cast<uint8_t>(request.deviceId);
  const auto userId = static_cast<uint32_t>(request.userId);
  if (!RequireRegistered(session, deviceId)) return {EXIT_WORK_FAILED};
  CCommunication& connection = session.process.connection;
  CRecordStore& store = session.process.store;
  if (ConnectDevice(connection, store, deviceId, true, true, true) != 0) return {EXIT_WORK_FAILED};

  bool listChanged = false;
  CEnrollDlg dialog(store, connection, deviceId, userId, request.update ? 1 : 0, listChanged);
  CCliDialogHost host(dialog, session.messages);
  std::u16string shown;
  host.onDelivered = [&](const PostedMessage& posted) {
    if (posted.message != WM_USER_DATA_TO_CONTROLS || dialog.resultText.empty() || dialog.resultText == shown)
      return;
    shown = dialog.resultText;
    std::fprintf(stderr, "%s\n", ToUtf8(shown).c_str());
    std::fflush(stderr);
  };
  host.Open();
  const EnrollButton button =
      request.card ? ENROLL_BUTTON_CARD : (request.finger == 0 ? ENROLL_BUTTON_FP0 : ENROLL_BUTTON_FP1);
  dialog.OnEnrollButton(button);
  if (dialog.controlsEnabled) return {EXIT_WORK_FAILED};  // the worker did not start
  // The button reads "Cancel" while the enrolment runs.
  CCancelOnInterrupt cancel(session, host, [&dialog, button] {
    if (!dialog.controlsEnabled) dialog.OnEnrollButton(button);
  });
  // A reader that refuses the enrolment mode ends the worker without
  // WM_USER_WORK_DONE: its text has been shown, and the run fails.
  PostedMessage done{};
  bool workDone = false;
  host.onDeliver = [&](const PostedMessage& posted) {
    if (posted.message != WM_USER_WORK_DONE) return;
    done = posted;
    workDone = true;
  };
  host.PumpUntil(WM_USER_WORKER_ENDED);
  dialog.OnExit();  // the worker has set the reader back to normal operation
  while (host.PumpPending()) {
  }

  EnrolledUser record;
  bool recorded = false;
  for (const EnrolledUser& user : ReadEnrolledUsers(store, deviceId))
    if (user.userId == userId) {
      record = user;
      recorded = true;
    }
  nlohmann::ordered_json json = {
      {"deviceId", deviceId},
      {"userId", userId},
      {"enrolled", request.card ? "card" : "finger" + std::to_string(request.finger)},
      {"result", ToUtf8(dialog.resultText)},
      {"recorded", recorded
                       ? nlohmann::ordered_json{{"cardId", record.cardId ? nlohmann::ordered_json(record.cardId)
                                                                        : nlohmann::ordered_json()},
                                                {"fp0", record.finger0},
                                                {"fp1", record.finger1}}
                       : nlohmann::ordered_json()}};
  if (!workDone || done.lParam != ENROLL_DONE) return {EXIT_WORK_FAILED};
  return {EXIT_OK, json, ToUtf8(dialog.resultText) + "\n"};
}
