#pragma once
// The Upload/Download dialog against real record files and simulated readers
// on a pty: a test host that also records the progress the dialog shows, a
// log pane that keeps its text, and child dialogs answered by scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/communication.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "reader-sim/reader_sim.h"
#include "support/language.h"
#include "support/reader_record.h"
#include "support/recording_message_boxes.h"
#include "support/temp_home.h"
#include "support/test_dialog_host.h"
#include "ui/devices/input_dev_name_dlg.h"
#include "ui/devices/verify_dev_pass_dlg.h"
#include "ui/enrol/enrolled_users.h"
#include "ui/transfer/up_download_dlg.h"
#include "ui/transfer/upload_setting_dlg.h"
#include "ui/window_messages.h"

// Keeps what the log pane writes, as a read-only edit would.
class TextLogField : public IEditLogField, public IEditLogHost {
 public:
  std::u16string text;
  int TextLength() override { return static_cast<int>(text.size()); }
  void GetSelection(int& start, int& finish) override { start = finish = anchor; }
  int CaretPosition() override { return anchor; }
  bool IsScrolledToBottom() override { return true; }
  int FirstVisibleLine() override { return 0; }
  void SetSelection(int a, int caret) override {
    anchor = a;
    selectionEnd = caret;
  }
  void ReplaceSelection(const std::u16string& inserted) override {
    const int from = std::min(anchor, selectionEnd);
    text.replace(from, std::max(anchor, selectionEnd) - from, inserted);
    anchor = selectionEnd = from + static_cast<int>(inserted.size());
  }
  void ScrollToLine(int) override {}
  void SetRepaint(bool) override {}
  void PostFlushNotification() override {}
  void StartTimer(int) override {}
  void StopTimer() override {}

 private:
  int anchor = 0, selectionEnd = 0;
};

class TransferHost : public TestDialogHost {
 public:
  explicit TransferHost(CUpDownloadDlg& logic) : TestDialogHost(logic), dialog(logic) {}
  void DataToControls() override {
    TestDialogHost::DataToControls();
    if (progress.empty() || progress.back() != dialog.progressPosition) progress.push_back(dialog.progressPosition);
  }
  std::vector<int> progress;

 private:
  CUpDownloadDlg& dialog;
};

// What the Connection Setting dialog is given when it opens.
struct SettingInput {
  std::u16string deviceId;
  int linkMode = LINK_SERIAL;
  int comPort = 0;
  int baudRate = 4;  // 115200, the simulated readers' rate
  std::u16string password;  // typed into the password prompt, if it comes
};

inline std::u16string U(const std::string& text) { return FromUtf8(text); }

class TransferTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseEnglish());
    ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
    dialog.log.Attach(logField, logField);
    host.childHandler = [this](CDialog& child) { return RunChild(child); };
  }
  void TearDown() override { dialog.log.Detach(); }

  void StartBus(std::initializer_list<SimReaderConfig> readers) {
    bus = std::make_unique<PtyBus>("COM1");
    ASSERT_TRUE(bus->Ok());
    for (const SimReaderConfig& config : readers) bus->AddReader(config);
    ASSERT_TRUE(bus->Start());
  }
  SimReader& Reader(size_t index = 0) { return *bus->Readers().at(index); }

  void Register(uint8_t id, const std::u16string& name, const char* password = "1234") {
    ASSERT_FALSE(store.PutDevice(id, ReaderRecord({.id = id, .name = name, .password = password})));
  }

  // The dialog as the main window opens it.
  void Open() { host.Open(); }

  // A click on the upload list's row of device `id`.
  void ClickSource(uint8_t id) {
    dialog.uploadList.DeselectAll();
    for (int row = 0; row < dialog.uploadList.GetItemCount(); ++row)
      if (dialog.uploadList.GetItemText(row, DEVICE_COL_ID) == U(std::to_string(id)))
        dialog.uploadList.SetSelected(row, true);
    dialog.OnUploadListClick();
  }
  void SelectAllUsers() {
    for (int row = 0; row < dialog.userList.GetItemCount(); ++row) dialog.userList.SetSelected(row, true);
  }
  void CheckTarget(uint8_t id) {
    for (int row = 0; row < dialog.downloadList.GetItemCount(); ++row)
      if (dialog.downloadList.GetItemText(row, DEVICE_COL_ID) == U(std::to_string(id)))
        dialog.downloadList.SetCheck(row, true);
  }
  // Source device 1 on the PC: user u has card 100 + u (none for `noCard`)
  // and the templates of `fingers`, each filled with u * 16 + finger.
  void AddSourceUser(uint32_t user, std::initializer_list<uint8_t> fingers, bool noCard = false) {
    ASSERT_EQ(store.AddEnrollUser(1, user), STORE_OK);
    if (!noCard) {
      ASSERT_EQ(store.SetEnrollCard(1, user, 100 + user), STORE_OK);
    }
    for (uint8_t finger : fingers)
      ASSERT_EQ(store.AddTemplate(1, user, finger, 1, Filled(static_cast<uint8_t>(user * 16 + finger))),
                STORE_OK);
  }
  static FingerTemplate Filled(uint8_t value) {
    FingerTemplate t;
    std::memset(t.bytes, value, sizeof t.bytes);
    return t;
  }
  // The dialog open on source device 1 with all its users selected.
  void OpenOnSource() {
    Open();
    ClickSource(1);
    SelectAllUsers();
  }
  std::vector<std::u16string> Column(const CReportCtrl& list, int column) {
    std::vector<std::u16string> texts;
    for (int row = 0; row < list.GetItemCount(); ++row) texts.push_back(list.GetItemText(row, column));
    return texts;
  }

  bool FinishWork() { return host.PumpUntilMessage(WM_USER_WORK_DONE, 60000); }
  std::u16string Log() {
    dialog.log.Flush(true);
    return logField.text;
  }
  std::string LogUtf8() { return ToUtf8(Log()); }

  // Child dialogs: the Connection Setting dialog fills in `setting` and
  // presses OK; the Device Name Input dialog takes `deviceName` (empty: Cancel).
  int RunChild(CDialog& child) {
    if (auto* connect = dynamic_cast<CUploadSettingDlg*>(&child)) return RunSetting(*connect);
    if (auto* naming = dynamic_cast<CInputDevNameDlg*>(&child)) {
      TestDialogHost nameHost(*naming);
      nameHost.Open();
      if (deviceName.empty()) return IDCANCEL_RESULT;
      naming->name = deviceName;
      naming->OnOK();
      return nameHost.ended ? nameHost.endResult : IDCANCEL_RESULT;
    }
    return IDCANCEL_RESULT;
  }
  int RunSetting(CUploadSettingDlg& connect) {
    TestDialogHost settingHost(connect);
    settingHost.childHandler = [this](CDialog& child) {
      ++passwordPrompts;
      auto* prompt = dynamic_cast<CVerifyDevPassDlg*>(&child);
      if (!prompt || setting.password.empty()) return IDCANCEL_RESULT;
      TestDialogHost promptHost(*prompt);
      promptHost.Open();
      prompt->password = setting.password;
      prompt->OnOK();
      promptHost.PumpUntil([&] { return !prompt->WorkerRunning(); });
      return promptHost.ended ? promptHost.endResult : IDCANCEL_RESULT;
    };
    settingHost.Open();
    connect.deviceIdText = setting.deviceId;
    connect.linkMode = setting.linkMode;
    connect.comPort = setting.comPort;
    connect.baudRate = setting.baudRate;
    connect.OnOK();
    settingHost.PumpUntil([&] { return !connect.WorkerRunning(); });
    settingMessages = settingHost.Texts();
    if (!settingHost.ended) connect.OnCancel();  // refused: the operator gives up
    return settingHost.ended ? settingHost.endResult : IDCANCEL_RESULT;
  }

  ScopedLanguageRestore restoreLanguage;
  ScopedTempHome home;
  RecordingMessageBoxes linkBoxes;  // boxes of the link layer (ConnectDevice)
  CRecordStore store;
  std::unique_ptr<PtyBus> bus;
  CSerial serial;
  PacketBuffer buffer;
  SimReaderDiscovery usbReaders;
  CCommunication connection{serial, buffer, usbReaders};
  CUpDownloadDlg dialog{store, connection};
  TransferHost host{dialog};
  TextLogField logField;

  SettingInput setting;
  std::u16string deviceName = u"Lobby";
  std::vector<std::u16string> settingMessages;
  int passwordPrompts = 0;
};
