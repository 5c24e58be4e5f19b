#include "ui/devices/verify_dev_pass_dlg.h"

#include <algorithm>
#include <cstring>

#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "ui/devices/device_texts.h"
#include "ui/storable_text.h"

namespace {
constexpr size_t PASSWORD_BUFFER_SIZE = 64;
}  // namespace

CVerifyDevPassDlg::CVerifyDevPassDlg(CReaderCommands& readerRef, uint8_t (&acceptedRef)[DEVICE_PASSWORD_SIZE])
    : reader(readerRef), accepted(acceptedRef) {}

void CVerifyDevPassDlg::OnInitDialog() {
  caption = LoadResString(IDS_VERIFY_PASSWORD_CAPTION);
  prompt = LoadResString(IDS_INPUT_DEVICE_PASSWORD);
  okText = LoadResString(IDS_OK_BUTTON);
  cancelText = LoadResString(IDS_CANCEL_BUTTON);
  deviceIdLabel = LoadResString(IDS_DEVICE_ID_LABEL);
}

void CVerifyDevPassDlg::OnOK() {
  ControlsToData();
  if (password.size() > DEVICE_PASSWORD_SIZE) {
    MessageBox(LoadResString(IDS_INPUT_DEVICE_PASSWORD));
    return;
  }
  if (!PasswordStorable(password)) {
    MessageBox(LoadResString(IDS_PASSWORD_NOT_STORABLE));
    return;
  }
  uint8_t buffer[PASSWORD_BUFFER_SIZE] = {};
  std::string ansi = ToAnsi(password);
  std::memcpy(buffer, ansi.data(), std::min(ansi.size(), sizeof buffer));
  if (reader.VerifyDevicePassword(buffer) != RESULT_OK) {
    MessageBox(LoadResString(IDS_DEVICE_PASSWORD_NOT_CORRECT));
    return;
  }
  std::memcpy(accepted, buffer, DEVICE_PASSWORD_SIZE);
  EndDialog(IDOK_RESULT);
}
