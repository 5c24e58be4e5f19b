/*
 * Opens Device Manage under a host whose messages go to the session. A device is chosen by
 * matching its registered name to a row. FinishWork pumps until the worker posts
 * WM_USER_WORK_DONE, whose lParam is the result.
 */
#include "cli/headless_device_manage.h"

#include "ui/window_messages.h"

CHeadlessDeviceManage::CHeadlessDeviceManage(CCliSession& session)
    : dialog(session.process.store, session.process.connection),
      host(dialog, session.messages),
      store(session.process.store) {
  host.Open();
}

void CHeadlessDeviceManage::SelectRow(int row) {
  dialog.deviceList.DeselectAll();
  dialog.deviceList.SetSelected(row, true);
  dialog.OnSelectionChanged();
}

bool CHeadlessDeviceManage::SelectDevice(uint8_t id) {
  DeviceRecord registered{};
  if (store.GetDevice(id, &registered) != STORE_OK) return false;
  const std::u16string name(NameFieldText(registered.name));
  for (int row = 0; row < dialog.deviceList.GetItemCount(); ++row) {
    // With two rows of the same name, the first one is selected, and the call returns false if its
    // id differs.
    if (dialog.deviceList.GetItemText(row, 0) != name) continue;
    SelectRow(row);
    return dialog.SelectedDeviceId() == id;
  }
  return false;
}

bool CHeadlessDeviceManage::FinishWork(int& result) {
  if (!dialog.WorkerRunning()) return false;
  result = static_cast<int>(host.PumpUntil(WM_USER_WORK_DONE).lParam);
  return true;
}
