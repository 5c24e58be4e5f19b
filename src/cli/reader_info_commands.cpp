// info and probe: Device Manage's Get Information, with a row selected
// (stored as the dialog stores it) and without (nothing stored).
#include "cli/cli_commands.h"
#include "cli/device_form_fields.h"
#include "cli/headless_device_manage.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "protocol/result_text.h"
#include "ui/devices/device_texts.h"

namespace {

// Get Information ends with its success message only when the reader was
// read and, for a registered one, the record stored.
CommandOutput GetInformationOutput(CHeadlessDeviceManage& manage, CCliMessages& messages) {
  int result = 0;
  if (!manage.FinishWork(result)) return {EXIT_WORK_FAILED};
  if (result != RESULT_OK || messages.Last() != LoadResString(IDS_GET_INFO_DONE)) return {EXIT_WORK_FAILED};
  std::vector<DeviceFormField> fields = DeviceFormFields(manage.dialog);
  return {EXIT_OK, DeviceFormJson(fields), DeviceFormText(fields)};
}


}  // namespace

CommandOutput RunInfo(CCliSession& session, uint8_t id) {
  if (!RequireRegistered(session, id)) return {EXIT_WORK_FAILED};
  CHeadlessDeviceManage manage(session);
  if (!manage.SelectDevice(id)) return {EXIT_WORK_FAILED};
  manage.dialog.OnGetInformation();
  return GetInformationOutput(manage, session.messages);
}

CommandOutput RunProbe(CCliSession& session, const CliRequest& request) {
  CHeadlessDeviceManage manage(session);
  CDeviceManageDlg& form = manage.dialog;  // no row selected: the reader is read, not stored
  form.linkMode = LINK_SERIAL;
  form.comPort = request.portIndex;
  form.baudRate = form.newBaudRate = request.baudIndex;
  form.password = form.confirmPassword = FromUtf8(request.password);
  if (request.deviceId == 0) {
    // Its one-reader-on-the-line question is answered No: go on.
    form.OnGetInformation();
  } else if (form.ConnectByForm(static_cast<uint8_t>(request.deviceId))) {
    form.record = DeviceRecord{};
    form.StartWorker(OP_READ_UNREGISTERED);
  }
  return GetInformationOutput(manage, session.messages);
}
