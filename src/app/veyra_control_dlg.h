#pragma once
// The main window: the register's device list, the doors to the management
// dialogs, and the device scan that marks each reader on-line or off-line.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/dialog.h"
#include "ui/dialog_worker.h"

class CCommunication;
class CRecordStore;

constexpr int OP_DEVICE_SCAN = 14;

// A row whose record cannot be read is never asked: SCAN_UNREADABLE.
enum ScanState { SCAN_OFF_LINE = 0, SCAN_ON_LINE = 1, SCAN_CONNECTING = 2, SCAN_UNREADABLE = 3 };

// Creates a management dialog; an empty factory means the window is not built yet.
using DialogFactory = std::function<std::unique_ptr<CDialog>()>;

struct ManagementDialogs {
  DialogFactory allEmployeeManage;
  DialogFactory deviceManage;
  DialogFactory employeeManage;
  DialogFactory upDownload;
  DialogFactory setting;
  DialogFactory about;
};

struct DeviceListRow {
  std::u16string number;  // "No": the row index
  std::u16string deviceId;
  std::u16string name;
  std::u16string linkState;
  bool readable = true;  // false: the name column shows "(unreadable record)"
};

class CVeyraControlDlg : public CDialog {
 public:
  // `recordDirectory` ends with a separator; the store is opened there.
  CVeyraControlDlg(CRecordStore& store, CCommunication& connection, std::u16string recordDirectory,
                   ManagementDialogs dialogs);
  ~CVeyraControlDlg() override;

  void OnInitDialog() override;
  void OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
  void OnCancel() override;  // the close box: as Exit

  // Buttons and menu commands.
  void OnAllEmployeeManage();
  void OnDeviceManage();
  void OnEmployeeManage();
  void OnUpDownload();
  void OnSetting();
  void OnExit();
  void OnScanButton();
  void OnAbout();

  void ApplyTexts();
  void RefreshDeviceList();
  void OnScanState(int row, int state);
  void OnWorkDone(int operation, int result);

  // Members the view shows.
  std::u16string caption;
  std::u16string menuFile, menuSetting, menuExit, aboutItem;
  std::u16string groupText;
  std::u16string allEmployeeText, deviceManageText, employeeManageText, upDownloadText, scanText, exitText;
  std::vector<std::u16string> columnHeaders;  // empty until ApplyTexts inserts the four columns
  std::vector<DeviceListRow> rows;
  bool buttonsEnabled = true;      // the six buttons
  bool scanButtonEnabled = true;   // the scan button alone, while a scan runs
  bool settingEnabled = true;      // the Setting command: off while a scan runs (one store user)

  bool Scanning() const { return scanning; }

 private:
  bool StartWorker(int operation);
  void ScanWorker();
  // `keepPainting` while the window stays open: the reader being asked may
  // take its whole time-out to give up.
  void StopWorker(bool keepPainting = false);
  void RunManagementDialog(const DialogFactory& factory, bool refreshAfter);
  static std::u16string ScanStateText(int state);

  CRecordStore& store;
  CCommunication& connection;
  std::u16string recordDirectory;
  ManagementDialogs dialogs;

  CDialogWorker worker;
  int workerOperation = 0;
  std::atomic<uint8_t> stopFlag{0};
  bool scanning = false;
  int scanCount = 0;
  uint8_t scanIds[255] = {};
  bool scanReadable[255] = {};
};
