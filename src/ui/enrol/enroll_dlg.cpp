// Enroll: the dialog's thread starts and cancels the enrolments and shows
// what the worker hands over; the steps themselves are in enroll_worker.cpp.
#include "ui/enrol/enroll_dlg.h"

#include "platform/resource_strings.h"
#include "platform/ticks.h"
#include "ui/common_texts.h"
#include "ui/devices/device_texts.h"
#include "ui/enrol/enroll_texts.h"
#include "ui/window_messages.h"

namespace {
constexpr int EXIT_RESULT = 1;
}  // namespace

CEnrollDlg::CEnrollDlg(CRecordStore& storeRef, CCommunication& connectionRef, uint8_t device, uint32_t user,
                       uint8_t update, bool& listChanged)
    : clock(TickMs),
      store(storeRef),
      connection(connectionRef),
      deviceId(device),
      userId(user),
      updateFlag(update),
      ownerListChanged(listChanged) {
  ConnectOutbox();
}

CEnrollDlg::~CEnrollDlg() {
  outbox->Disconnect();
  if (job) job->cancelRequested = true;
  worker.Join();
}

void CEnrollDlg::ConnectOutbox() {
  outbox->Connect(
      [this](uint32_t message, intptr_t wParam, intptr_t lParam) { PostMessage(message, wParam, lParam); });
}

void CEnrollDlg::OnInitDialog() {
  ConnectOutbox();  // again, for a dialog shown a second time
  texts.caption = LoadResString(IDS_ENROLL_CAPTION);
  texts.upImage = LoadResString(IDS_UP_IMAGE);
  texts.idle[ENROLL_BUTTON_CARD] = LoadResString(IDS_CARD_ENROLL);
  texts.idle[ENROLL_BUTTON_FP0] = LoadResString(IDS_FP0_ENROLL);
  texts.idle[ENROLL_BUTTON_FP1] = LoadResString(IDS_FP1_ENROLL);
  texts.exit = LoadResString(IDS_EXIT);
  texts.cancel = LoadResString(IDS_CANCEL);
  texts.result = LoadResString(IDS_RESULT);
  texts.fingerprintImage = LoadResString(IDS_FINGERPRINT_IMAGE);
  for (int button = 0; button < ENROLL_BUTTON_COUNT; ++button) buttonText[button] = texts.idle[button];
  resultText.clear();

  DeviceRecord record{};
  linkMode = store.GetDevice(deviceId, &record) == STORE_OK ? record.linkMode : LINK_SERIAL;
  // Images travel only over USB.
  upImage = linkMode == LINK_USB;
  EnableControls(true);
}

void CEnrollDlg::OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_USER_DATA_TO_CONTROLS: {
      std::u16string text;
      if (outbox->TakeText(text)) resultText = std::move(text);
      DataToControls();
      break;
    }
    case WM_USER_IMAGE_READY:
      if (std::shared_ptr<const DisplayBitmap> image = outbox->TakeImage()) {
        displayBitmap = std::move(image);
        imageReady = true;
      }
      DataToControls();
      break;
    default:
      HandleWorkerMessage(*this, message, wParam, lParam);
      break;
  }
}

void CEnrollDlg::OnCancel() {
  StopWorker();
  EndDialog(IDCANCEL_RESULT);
}

void CEnrollDlg::OnExit() {
  StopWorker();
  EndDialog(EXIT_RESULT);
}

void CEnrollDlg::OnDestroy() {
  StopWorker();
  outbox->Disconnect();
}

void CEnrollDlg::OnEnrollButton(EnrollButton button) {
  if (buttonText[button] != texts.idle[button]) {  // it reads "Cancel"
    StopWorker();
    buttonText[button] = texts.idle[button];
    DataToControls();
    return;
  }
  int next = OP_ENROLL_CARD;
  if (button != ENROLL_BUTTON_CARD) {
    ControlsToData();
    fingerNumber = button == ENROLL_BUTTON_FP0 ? 0 : 1;
    imageOption = upImage;
    next = OP_ENROLL_FINGER;
  }
  if (!StartWorker(next)) return;
  // The only control left enabled while the worker runs.
  buttonText[button] = texts.cancel;
  buttonEnabled[button] = true;
  DataToControls();
}

bool CEnrollDlg::StartWorker(int nextOperation) {
  operation = nextOperation;
  resultText.clear();
  DataToControls();
  auto next = std::make_shared<EnrollJob>();
  next->operation = nextOperation;
  next->deviceId = deviceId;
  next->userId = userId;
  next->updateFlag = updateFlag;
  next->fingerNumber = fingerNumber;
  next->imageOption = imageOption;
  next->levelByte = levelByte;
  next->clock = clock ? clock : TickMs;
  std::shared_ptr<EnrollOutbox> box = outbox;
  CReaderCommands& reader = connection;
  CRecordStore& records = store;
  // Start waits for the previous worker, which may still be setting the
  // reader back to its normal operation mode.
  bool started = worker.Start([next, box, &reader, &records] {
    EnrollWorker(reader, records, *next, *box);
    box->WorkerEnded(*next);
  });
  if (!started) {
    MessageBox(TEXT_THREAD_FAILED);
    return false;
  }
  job = next;
  EnableControls(false);
  return true;
}

void CEnrollDlg::StopWorker() {
  if (job) job->cancelRequested = true;
  worker.Join();
  // The window may be closing and drop the worker's WM_USER_WORK_DONE; an
  // operation that ran to its end still changed the owner's list.
  if (job && job->ranToEnd) ownerListChanged = true;
  job.reset();
  EnableControls(true);
}

void CEnrollDlg::EnableControls(bool enable) {
  controlsEnabled = enable;
  for (bool& enabled : buttonEnabled) enabled = enable;
  exitEnabled = enable;
  upImageEnabled = enable && linkMode == LINK_USB;
  DataToControls();
}

EnrollButton CEnrollDlg::StartedButton() const {
  if (operation == OP_ENROLL_CARD) return ENROLL_BUTTON_CARD;
  return fingerNumber == 0 ? ENROLL_BUTTON_FP0 : ENROLL_BUTTON_FP1;
}

void CEnrollDlg::OnWorkDone(int doneOperation, int /*status*/) {
  if (job && !job->ranToEnd) return;  // a late message of an earlier operation
  operation = doneOperation;
  ownerListChanged = true;  // failed or not, the operation ran to its end
  EnrollButton button = StartedButton();
  buttonText[button] = texts.idle[button];
  focusButton = button;
  EnableControls(true);
}
