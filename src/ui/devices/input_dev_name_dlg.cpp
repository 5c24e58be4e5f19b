/*
 * Dialog that asks for the name a connected reader will be registered under. OnOK checks the name
 * and writes the caller's string only when every check passes, so the caller's string changes only
 * on OK.
 */
#include "ui/devices/input_dev_name_dlg.h"

#include "platform/resource_strings.h"
#include "ui/devices/device_texts.h"
#include "ui/devices/form_numbers.h"
#include "ui/storable_text.h"

CInputDevNameDlg::CInputDevNameDlg(CRecordStore& storeRef, int id, std::u16string& nameRef)
    : store(storeRef), deviceId(id), newDeviceName(nameRef) {}

void CInputDevNameDlg::OnInitDialog() {
  caption = LoadResString(IDS_DEVICE_NAME_CAPTION);
  idLabel = LoadResString(IDS_CONNECTED_DEVICE_ID);
  prompt = LoadResString(IDS_INPUT_DEVICE_NAME);
  okText = LoadResString(IDS_OK_BUTTON);
  cancelText = LoadResString(IDS_CANCEL_BUTTON);
  // The id is shown as read-only decimal text.
  deviceIdText = DecimalText(deviceId);
}

void CInputDevNameDlg::OnOK() {
  ControlsToData();
  // The checks run in order: empty, storable, length, duplicate. The first failure shows its
  // message and keeps the dialog open.
  if (name.empty()) {
    MessageBox(LoadResString(IDS_EMPTY_DEVICE_NAME));
    return;
  }
  if (!NameStorable(name)) {
    MessageBox(LoadResString(IDS_NAME_NOT_STORABLE));
    return;
  }
  // A record holds 31 units; a longer name could never be registered.
  if (name.size() >= RECORD_NAME_UNITS) {
    MessageBox(LoadResString(IDS_DEVICE_NAME_TOO_LONG));
    return;
  }
  // The duplicate check reads the store on the dialog's thread.
  if (store.DeviceNameExists(name)) {
    MessageBox(LoadResString(IDS_DEVICE_NAME_EXISTS));
    return;
  }
  newDeviceName = name;
  EndDialog(IDOK_RESULT);
}
