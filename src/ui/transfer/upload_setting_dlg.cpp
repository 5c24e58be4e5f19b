/*
 * Checks a reader that is not yet registered, in two steps run on the dialog's worker. OnOK
 * validates the typed id, builds a Check and starts STEP_PROBE. The worker fills in the shared
 * Check and posts WM_USER_WORK_DONE with the step number. OnCheckDone, on the window thread, joins
 * the worker and then does one of three things: reports a failure, prompts for the password and
 * starts STEP_IDENTIFY, or copies the id and password into the owner's variables and ends with OK.
 * The controls stay disabled while a step runs.
 */
#include "ui/transfer/upload_setting_dlg.h"

#include <cstring>

#include "platform/resource_strings.h"
#include "protocol/result_text.h"
#include "ui/devices/device_texts.h"
#include "ui/devices/form_numbers.h"
#include "ui/devices/verify_dev_pass_dlg.h"
#include "ui/transfer/transfer_texts.h"
#include "ui/window_messages.h"

namespace {
constexpr int STEP_PROBE = 1;     // open, test, try the empty password
constexpr int STEP_IDENTIFY = 2;  // the reader's own id
}  // namespace

CUploadSettingDlg::CUploadSettingDlg(CRecordStore& storeRef, CCommunication& connectionRef, int& idRef,
                                     uint8_t (&passwordRef)[DEVICE_PASSWORD_SIZE])
    : store(storeRef), connection(connectionRef), newDeviceId(idRef), newDevicePassword(passwordRef) {
  ConnectMailbox();
}

// Disconnecting first stops the worker's post from reaching a window that is going away; the join
// then waits for the step to return.
CUploadSettingDlg::~CUploadSettingDlg() {
  mailbox->Disconnect();
  worker.Join();
}

void CUploadSettingDlg::ConnectMailbox() {
  mailbox->Connect(
      [this](uint32_t message, intptr_t wParam, intptr_t lParam) { PostMessage(message, wParam, lParam); });
}

void CUploadSettingDlg::OnInitDialog() {
  ConnectMailbox();
  caption = LoadResString(IDS_CONNECTION_SETTING_CAPTION);
  deviceIdLabel = LoadResString(IDS_DEVICE_ID_LABEL);
  communicationModeLabel = LoadResString(IDS_COMMUNICATION_MODE);
  comPortLabel = LoadResString(IDS_COM_PORT);
  baudRateLabel = LoadResString(IDS_BAUD_RATE);
  okText = LoadResString(IDS_OK_BUTTON);
  cancelText = LoadResString(IDS_CANCEL_BUTTON);
  linkModes = {u"RS232/RS485", u"USB"};
  comPorts.clear();
  for (int port = 1; port <= COM_PORT_COUNT; ++port) comPorts.push_back(u"COM" + DecimalText(port));
  baudRates.clear();
  for (uint32_t rate : BAUD_RATES) baudRates.push_back(DecimalText(rate));
  // Every opening starts from the first link mode, port and baud rate, with an empty id field.
  linkMode = comPort = baudRate = 0;
  deviceIdText.clear();
  controlsEnabled = true;
}

void CUploadSettingDlg::OnMessage(uint32_t message, intptr_t wParam, intptr_t /*lParam*/) {
  if (message == WM_USER_WORK_DONE) OnCheckDone(static_cast<int>(wParam));
}

void CUploadSettingDlg::OnOK() {
  if (workerRunning) return;
  ControlsToData();
  uint32_t id = 0;
  // Only 1 to 255 is accepted, because the id must fit the uint8_t the store and Check use. For
  // example, "12" passes, while "0", "256" and a field with no leading number are refused.
  if (!LeadingNumber(deviceIdText, id) || id < 1 || id > 255) {
    MessageBox(LoadResString(IDS_BAD_DEVICE_ID));
    return;
  }
  if (store.DeviceExists(static_cast<uint8_t>(id))) {
    MessageBox(LoadResString(IDS_DEVICE_ALREADY_EXIST));
    return;
  }
  // A reader that takes the empty password must not inherit the one typed
  // for an earlier reader.
  std::memset(password, 0, sizeof password);
  auto next = std::make_shared<Check>();
  next->linkMode = linkMode;
  // Port and baud index matter only on a serial link; for USB they are sent as 0.
  next->port = linkMode == LINK_SERIAL ? comPort : 0;
  next->baudIndex = linkMode == LINK_SERIAL ? baudRate : 0;
  next->id = static_cast<uint8_t>(id);
  check = next;
  StartCheck(STEP_PROBE);
}

void CUploadSettingDlg::StartCheck(int step) {
  // The worker gets its own copy of the shared_ptr, so the Check it writes stays alive even if a
  // newer one replaces `check`.
  std::shared_ptr<Check> job = check;
  job->step = step;
  std::shared_ptr<DeviceWorkerMailbox> box = mailbox;
  CCommunication& reader = connection;
  bool started = worker.Start([job, box, &reader] {
    if (job->step == STEP_PROBE)
      job->probe = ProbeNewReader(reader, job->linkMode, job->port, job->baudIndex, job->id);
    else
      job->hasId = NewReaderHasId(reader, job->id);
    // The step travels in wParam so that OnCheckDone knows which result field to read.
    box->Post(WM_USER_WORK_DONE, job->step, 0);
  });
  if (!started) {
    MessageBox(TEXT_THREAD_FAILED);
    return;
  }
  workerRunning = true;
  controlsEnabled = false;
  DataToControls();
}

void CUploadSettingDlg::OnCheckDone(int step) {
  // A message that arrives when no step is running (for example after a cancel) is dropped.
  if (!workerRunning || !check) return;
  workerRunning = false;
  worker.Join();
  controlsEnabled = true;
  DataToControls();
  if (step == STEP_PROBE) {
    const NewReaderProbe& probe = check->probe;
    if (probe.linkResult != LINK_OPEN) {
      MessageBox(GetConnectText(probe.linkResult));
      return;
    }
    if (!probe.answers) {
      MessageBox(LoadResString(IDS_CHECK_CONNECTION));
      return;
    }
    // The prompt runs here, on the window thread, and writes into `password`. Cancelling it leaves
    // the dialog open with the controls enabled again.
    if (probe.needsPassword) {
      CVerifyDevPassDlg prompt(connection, password);
      if (RunChildDialog(prompt) != IDOK_RESULT) return;
    }
    StartCheck(STEP_IDENTIFY);
    return;
  }
  if (!check->hasId) {
    MessageBox(LoadResString(IDS_CHECK_CONNECTION));
    return;
  }
  // The owner's id and password are written only after both steps have passed; on any earlier
  // return they keep their old values.
  newDeviceId = check->id;
  std::memcpy(newDevicePassword, password, sizeof password);
  EndDialog(IDOK_RESULT);
}

// The mailbox is disconnected before the join, so a step that finishes meanwhile does not post
// into a dialog that is ending.
void CUploadSettingDlg::OnCancel() {
  if (workerRunning) {
    mailbox->Disconnect();
    worker.Join();
    workerRunning = false;
  }
  EndDialog(IDCANCEL_RESULT);
}

void CUploadSettingDlg::OnDestroy() { mailbox->Disconnect(); }
