// devices, add, remove: the register, through Device Manage's list, form,
// Add and Delete.
#include "cli/cli_commands.h"
#include "cli/device_form_fields.h"
#include "cli/headless_device_manage.h"
#include "cli/text_table.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "ui/common_texts.h"
#include "ui/devices/device_texts.h"
#include "ui/devices/form_numbers.h"

namespace {

const std::vector<std::string> REGISTER_COLUMNS = {"id",        "name",    "linkMode",  "comPort", "baudRate",
                                                   "userCount", "fpCount", "cardCount", "firmware"};

// The command line names no operation settings; a reader's usual factory
// values stand in until `veyractl info` reads the reader's own.
void FillOperationDefaults(CDeviceManageDlg& form) {
  form.wiegandMode = 0;   // Wiegand26
  form.identifyMode = 0;  // Card or FP
  form.fpTimeOut = u"10";
  form.standbyTime = u"30";
  form.lockDelay = u"3";
  form.alarmTimeText = u"10";
  form.indicator = 1;  // On
  form.securityLevel = 3;
}

CommandOutput FormOutput(const CDeviceManageDlg& form) {
  std::vector<DeviceFormField> fields = DeviceFormFields(form);
  return {EXIT_OK, DeviceFormJson(fields), DeviceFormText(fields)};
}

}  // namespace

bool RequireRegistered(CCliSession& session, uint8_t id) {
  if (session.process.store.DeviceExists(id)) return true;
  session.messages.Show(LoadResString(IDS_SELECT_DEVICE), {}, MB_ICON_NONE, MB_BUTTONS_OK);
  return false;
}

CommandOutput RunDevices(CCliSession& session) {
  CHeadlessDeviceManage manage(session);
  nlohmann::ordered_json devices = nlohmann::ordered_json::array();
  std::vector<std::vector<std::u16string>> rows;
  // Each row from its own record, shown in the form as a click on it shows
  // it; a record that cannot be read gives its id and the marker, never the
  // form of the row before.
  CRecordStore& store = session.process.store;
  DeviceEntry entry;
  for (bool more = store.FirstDeviceEntry(entry); more; more = store.NextDeviceEntry(entry)) {
    if (!entry.readable) {
      devices.push_back({{"id", entry.id}, {"readable", false}});
      rows.push_back({DecimalText(entry.id), LoadResString(IDS_UNREADABLE_RECORD)});
      continue;
    }
    manage.dialog.RecordToForm(entry.record);
    std::vector<DeviceFormField> fields = DeviceFormFields(manage.dialog);
    nlohmann::ordered_json device = DeviceFormJson(fields);
    device["readable"] = true;
    devices.push_back(device);
    rows.push_back(DeviceFormCells(fields, REGISTER_COLUMNS, false));
  }
  const std::vector<std::u16string> headers =
      DeviceFormCells(DeviceFormFields(manage.dialog), REGISTER_COLUMNS, true);
  return {EXIT_OK, nlohmann::ordered_json{{"devices", devices}}, TextTable(headers, rows)};
}

CommandOutput RunAdd(CCliSession& session, const CliRequest& request) {
  CHeadlessDeviceManage manage(session);
  CDeviceManageDlg& form = manage.dialog;
  form.deviceName = FromUtf8(request.name);
  form.deviceIdText = DecimalText(request.deviceId);
  form.linkMode = request.usb ? LINK_USB : LINK_SERIAL;
  form.comPort = request.portIndex;
  form.baudRate = form.newBaudRate = request.baudIndex;
  form.password = form.confirmPassword = FromUtf8(request.password);
  FillOperationDefaults(form);

  // Add says nothing when it succeeds; any message is its refusal.
  const size_t shown = session.messages.Count();
  form.OnAdd();
  if (session.messages.Count() != shown || !manage.SelectDevice(static_cast<uint8_t>(request.deviceId)))
    return {EXIT_WORK_FAILED};
  return FormOutput(form);
}

CommandOutput RunRemove(CCliSession& session, uint8_t id) {
  if (!RequireRegistered(session, id)) return {EXIT_WORK_FAILED};
  CHeadlessDeviceManage manage(session);
  if (!manage.SelectDevice(id)) return {EXIT_WORK_FAILED};
  // Asking for `remove` is the operator's Yes.
  session.messages.AnswerYesTo(LoadResString(IDS_REALLY_DELETE));
  manage.dialog.OnDelete();
  if (session.process.store.DeviceExists(id)) return {EXIT_WORK_FAILED};
  // The form still shows the deleted device, as in the dialog.
  return FormOutput(manage.dialog);
}
