#pragma once
// Device Manage opened without a window, so veyractl's register and reader
// subcommands run the dialog's own checks, operations and messages.
#include "cli/cli_dialog_host.h"
#include "cli/cli_session.h"
#include "ui/devices/device_manage_dlg.h"

class CHeadlessDeviceManage {
 public:
  explicit CHeadlessDeviceManage(CCliSession& session);

  // Selects the row of registered device `id` and shows its record, as a
  // click on the row does. False when no row has that id.
  bool SelectDevice(uint8_t id);
  void SelectRow(int row);

  // Pumps until the worker a button started has posted its result; false
  // when the button started none.
  bool FinishWork(int& result);

  CDeviceManageDlg dialog;
  CCliDialogHost host;  // declared after the dialog, so it detaches first

 private:
  CRecordStore& store;
};
