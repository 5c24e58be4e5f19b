/*
 * Registers a new reader by driving two dialogs in turn. Connection Setting is filled from the
 * request; its OK starts a worker, which writes the new id and password through the references it
 * holds. The host answers any password prompt with --password, and the setting must end with OK.
 * Device Name Input then takes --name, and must end with OK too.
 */
#include "cli/headless_connection_setting.h"

#include "cli/cli_dialog_host.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "ui/devices/device_texts.h"
#include "ui/devices/form_numbers.h"
#include "ui/devices/input_dev_name_dlg.h"
#include "ui/devices/verify_dev_pass_dlg.h"
#include "ui/transfer/upload_setting_dlg.h"
#include "ui/window_messages.h"

namespace {

// Pumps while the dialog's worker runs and it has not ended.
template <typename Dialog>
void PumpWork(CCliDialogHost& host, const Dialog& dialog) {
  while (dialog.WorkerRunning() && !host.Ended()) host.PumpUntil(WM_USER_WORK_DONE);
}

// The prompt gets --password typed in; without one the operator is not
// there to type it, and the prompt is cancelled after its text.
int AnswerPasswordPrompt(CCliSession& session, const std::string& password, CDialog& child) {
  auto* prompt = dynamic_cast<CVerifyDevPassDlg*>(&child);
  // Any other child dialog is cancelled.
  if (prompt == nullptr) return IDCANCEL_RESULT;
  CCliDialogHost host(*prompt, session.messages);
  host.Open();
  // With no --password, the prompt's text still reaches the messages so the reason is seen.
  if (password.empty()) {
    session.messages.Show(prompt->prompt, prompt->caption, MB_ICON_NONE, MB_BUTTONS_OK);
    return IDCANCEL_RESULT;
  }
  prompt->password = FromUtf8(password);
  prompt->OnOK();
  PumpWork(host, *prompt);
  // A prompt still open when its worker stops counts as cancelled.
  return host.Ended() ? host.EndResult() : IDCANCEL_RESULT;
}

}  // namespace

bool ConnectNewReader(CCliSession& session, const CliRequest& request, ConnectedNewReader& reader) {
  CRecordStore& store = session.process.store;
  int newId = 0;
  {
    CUploadSettingDlg setting(store, session.process.connection, newId, reader.password);
    CCliDialogHost host(setting, session.messages);
    host.onChildDialog = [&session, &request](CDialog& child) {
      return AnswerPasswordPrompt(session, request.password, child);
    };
    host.Open();
    setting.deviceIdText = DecimalText(request.deviceId);
    setting.linkMode = request.usb ? LINK_USB : LINK_SERIAL;
    setting.comPort = request.portIndex;
    setting.baudRate = request.baudIndex;
    // Ctrl-C cancels the setting for as long as this block runs.
    CCancelOnInterrupt cancel(session, host, [&setting] { setting.OnCancel(); });
    setting.OnOK();
    PumpWork(host, setting);
    // A dialog still open after its worker stops means its own message refused the link.
    if (!host.Ended() || host.EndResult() != IDOK_RESULT) return false;
  }
  // newId was written by the setting dialog during its OK.
  reader.id = static_cast<uint8_t>(newId);

  CInputDevNameDlg naming(store, newId, reader.name);
  CCliDialogHost host(naming, session.messages);
  host.Open();
  naming.name = FromUtf8(request.name);
  naming.OnOK();
  return host.Ended() && host.EndResult() == IDOK_RESULT;
}
