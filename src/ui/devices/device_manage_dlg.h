#pragma once
// "Device Manage": the PC's register of readers (list, form, Add, Delete) and
// the operations that read or change a reader's own settings, run on the
// dialog's one worker.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/communication.h"
#include "store/record_store.h"
#include "ui/devices/device_worker.h"
#include "ui/dialog.h"
#include "ui/dialog_worker.h"
#include "ui/widgets/report_ctrl.h"

constexpr int MAX_DEVICES = 255;
constexpr int SECURITY_LEVEL_MIN = 1;
constexpr int SECURITY_LEVEL_MAX = 5;
constexpr int DEVICE_NAME_FIELD_LIMIT = 64;  // characters the name field takes
// SelectedDeviceId of a row whose record cannot be read.
constexpr int UNREADABLE_ROW = -2;

// Labels, group titles and button texts of the active language.
struct DeviceManageTexts {
  std::u16string caption, deviceListGroup, communicationGroup, operationGroup, informationGroup;
  std::u16string deviceName, deviceId, communicationMode, comPort, baudRate, newBaudRate, password,
      confirmPassword;
  std::u16string wiegandMode, identifyMode, fpTimeOut, standbyTime, lockDelay, alarmTime, indicator,
      securityLevel, second;
  std::u16string userCount, fpCount, cardCount, firmware;
  std::u16string add, remove, setInformation, getInformation, deviceInit, close, autoBrightness, enterIsp;
};

class CDeviceManageDlg : public CDialog {
 public:
  CDeviceManageDlg(CRecordStore& store, CCommunication& connection);
  // A worker still inside a reader command is waited for here, after the
  // window is gone, so the connection is never used by two threads.
  ~CDeviceManageDlg() override;

  void OnInitDialog() override;
  void OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
  void OnCancel() override;  // also Escape and the close box while a worker runs
  void OnDestroy() override;

  // The register.
  void FillDeviceList();
  // The selected row's device id; -1 without a selection, UNREADABLE_ROW
  // for a record that cannot be read.
  int SelectedDeviceId();
  bool CheckForm();
  bool FormToRecord(DeviceRecord& target) const;
  void RecordToForm(const DeviceRecord& source);
  void ReadBackToForm(const DeviceRecord& source);
  void EnableControls(bool enable);
  void OnAdd();
  void OnDelete();
  void OnSelectionChanged();
  void OnClose() { OnCancel(); }

  // The reader. The Connect steps check the form and plan the link on this
  // thread; the worker that StartWorker starts opens it.
  // The form's link addressing `deviceId`; with id 0 (the dialog's own use)
  // every reader on a bus would answer, so the operator is asked to make
  // sure only one is connected.
  bool ConnectByForm(uint8_t deviceId = 0);
  // A registered reader on the form's link fields; false without its record.
  bool ConnectRegistered(uint8_t id, bool explainFailure = false);
  void StartWorker(int operation);
  void OnWorkDone(int operation, int result);
  void OnSetInformation();
  void OnGetInformation();
  void OnDeviceInit();
  void OnAutoBrightnessAdjust();
  void OnEnterIspMode();

  bool WorkerRunning() const { return workerRunning; }

  DeviceManageTexts texts;

  // The device list: one column of names; a row's id is found by its name.
  CReportCtrl deviceList;

  // The form. List selections are entry indexes, -1 = none selected.
  std::u16string deviceName, deviceIdText;
  int linkMode = -1, comPort = -1, baudRate = -1, newBaudRate = -1;
  std::u16string password, confirmPassword;
  int wiegandMode = -1, identifyMode = -1, indicator = -1;
  std::u16string fpTimeOut, standbyTime, lockDelay;
  // An integer field: the view hands over its text, ReadForm keeps the last
  // integer when the text is none.
  std::u16string alarmTimeText = u"0";
  int alarmTime = 0;
  int securityLevel = SECURITY_LEVEL_MIN;
  std::u16string userCount, fpCount, cardCount, firmware;  // read-only

  std::vector<std::u16string> linkModes, comPorts, baudRates, wiegandModes, identifyModes, indicators;
  bool controlsEnabled = true;
  bool ispButtonVisible = false;

  int currentDeviceId = -1;
  DeviceRecord record{};

 private:
  // Controls -> members; false (after "Enter an integer.") when "Alarm Time"
  // holds no integer, which then shows its previous value again.
  bool ReadForm();
  bool NameFits();
  bool NewBaudRateChosen();
  // The link the form's "Communication Mode", "ComPort" and "BaudRate" describe.
  DeviceLinkPlan FormLink(DeviceLinkKind kind, uint8_t deviceId) const;
  // "(unreadable record)" selected: says so and returns true.
  bool RefuseUnreadable(int id);
  // Record -> members, without touching the controls.
  void ShowRecord(const DeviceRecord& source);
  void ConnectMailbox();

  CRecordStore& store;
  CCommunication& connection;
  CDialogWorker worker;
  std::shared_ptr<DeviceWorkerMailbox> mailbox = std::make_shared<DeviceWorkerMailbox>();
  std::shared_ptr<DeviceJob> job;
  DeviceLinkPlan link;
  bool workerRunning = false;
  // Row text -> id of the records that cannot be read; they have no name.
  std::map<std::u16string, uint8_t> unreadableRows;
  // What Get Information last read from an unregistered reader, for Add.
  DeviceRecord lastRead{};
  bool lastReadValid = false;
};
