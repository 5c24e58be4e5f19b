/*
 * Asks for a reader's password and proves it on the link the caller already holds. OnOK encodes
 * the text to ANSI bytes and starts one worker, which calls VerifyDevicePassword and posts
 * WM_USER_WORK_DONE through the shared mailbox. OnMessage copies the bytes to the caller and
 * closes with OK only when the reader answered RESULT_OK. The mailbox is connected in OnInitDialog
 * and disconnected on cancel, on destroy and in the destructor, so a late result never reaches a
 * window that is gone.
 */
#include "ui/devices/verify_dev_pass_dlg.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/message_box.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "ui/devices/device_texts.h"
#include "ui/storable_text.h"
#include "ui/window_messages.h"

CVerifyDevPassDlg::CVerifyDevPassDlg(CReaderCommands& readerRef, uint8_t (&acceptedRef)[DEVICE_PASSWORD_SIZE])
    : reader(readerRef), accepted(acceptedRef) {}

CVerifyDevPassDlg::~CVerifyDevPassDlg() {
  // Disconnect comes first so that no post reaches the window while Join waits for the worker.
  mailbox->Disconnect();
  worker.Join(true);
}

void CVerifyDevPassDlg::OnInitDialog() {
  mailbox->Connect(
      [this](uint32_t message, intptr_t wParam, intptr_t lParam) { PostMessage(message, wParam, lParam); });
  caption = LoadResString(IDS_VERIFY_PASSWORD_CAPTION);
  prompt = LoadResString(IDS_INPUT_DEVICE_PASSWORD);
  okText = LoadResString(IDS_OK_BUTTON);
  cancelText = LoadResString(IDS_CANCEL_BUTTON);
  deviceIdLabel = LoadResString(IDS_DEVICE_ID_LABEL);
}

void CVerifyDevPassDlg::OnOK() {
  if (workerRunning) return;
  ControlsToData();
  // The length is checked in UTF-16 units; the ANSI bytes are then cut to the buffer size.
  if (password.size() > DEVICE_PASSWORD_SIZE) {
    MessageBox(LoadResString(IDS_INPUT_DEVICE_PASSWORD));
    return;
  }
  if (!PasswordStorable(password)) {
    MessageBox(LoadResString(IDS_PASSWORD_NOT_STORABLE));
    return;
  }
  // Zeroing first leaves trailing zero bytes after a shorter password; for example, "1234" becomes
  // four bytes followed by zeros.
  std::memset(tried, 0, sizeof tried);
  std::string ansi = ToAnsi(password);
  std::memcpy(tried, ansi.data(), std::min(ansi.size(), sizeof tried));
  std::array<uint8_t, PASSWORD_BUFFER_SIZE> buffer;
  std::memcpy(buffer.data(), tried, sizeof tried);
  std::shared_ptr<DeviceWorkerMailbox> box = mailbox;
  CReaderCommands& link = reader;
  // The buffer is captured by value, so the worker reads nothing from the dialog object.
  bool started = worker.Start([buffer, box, &link]() mutable {
    CScopedBoxGate gate([box] { return box->Abandoned(); });
    box->Post(WM_USER_WORK_DONE, 0, link.VerifyDevicePassword(buffer.data()));
  });
  if (!started) {
    MessageBox(TEXT_THREAD_FAILED);
    return;
  }
  workerRunning = true;
  controlsEnabled = false;
  DataToControls();
}

void CVerifyDevPassDlg::OnMessage(uint32_t message, intptr_t /*wParam*/, intptr_t lParam) {
  // A result arriving when no check is marked running is ignored.
  if (message != WM_USER_WORK_DONE || !workerRunning) return;
  workerRunning = false;
  worker.Join();  // it has posted its last message and is ending
  controlsEnabled = true;
  DataToControls();
  if (lParam != RESULT_OK) {
    MessageBox(LoadResString(IDS_DEVICE_PASSWORD_NOT_CORRECT));
    return;
  }
  // Only the first DEVICE_PASSWORD_SIZE bytes of the tried buffer reach the caller.
  std::memcpy(accepted, tried, DEVICE_PASSWORD_SIZE);
  EndDialog(IDOK_RESULT);
}

void CVerifyDevPassDlg::OnCancel() {
  // A check still running is dropped: the owner keeps its password.
  mailbox->Disconnect();
  EndDialog(IDCANCEL_RESULT);
}

// Closing by any path stops further posts, not only Cancel.
void CVerifyDevPassDlg::OnDestroy() { mailbox->Disconnect(); }
