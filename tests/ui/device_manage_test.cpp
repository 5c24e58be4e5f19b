// Device Manage against real record files and a simulated reader on a pty.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "link/device_connect.h"
#include "platform/paths.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "protocol/result_text.h"
#include "reader-sim/reader_sim.h"
#include "support/language.h"
#include "support/raw_device_values.h"
#include "support/recording_message_boxes.h"
#include "support/temp_home.h"
#include "support/test_dialog_host.h"
#include "ui/common_texts.h"
#include "ui/devices/device_manage_dlg.h"
#include "ui/devices/device_texts.h"
#include "ui/devices/form_numbers.h"
#include "ui/storable_text.h"
#include "ui/window_messages.h"

namespace {

using Texts = std::vector<std::u16string>;

// The speed the host set on the pty, read from any descriptor of its slave
// side that this process holds (termios belongs to the line, not the fd).
speed_t LineSpeed(const std::string& slavePath) {
  // Walks this process's open descriptors. Each /proc/self/fd entry is a link to what its
  // descriptor refers to, so a link equal to slavePath marks a descriptor on that pty line. The
  // first such descriptor whose tcgetattr succeeds gives the answer.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // A failed read_symlink yields an empty path, which never equals slavePath, so an entry that
    // cannot be read is skipped rather than failing the walk.
    if (std::filesystem::read_symlink(entry.path(), error) != slavePath) continue;
    termios tio{};
    // The entry's file name is the descriptor number as text, so an entry named "9" means fd 9.
    // cfgetospeed returns a speed constant such as B115200, not bits per second.
    if (tcgetattr(std::stoi(entry.path().filename().string()), &tio) == 0) return cfgetospeed(&tio);
  }
  // Zero when no descriptor of this process points at the slave or none could be queried, so a
  // comparison against any B* constant then fails.
  return 0;
}

// Compares the whole record byte for byte, so a change to any field (name, password, counter, id)
// makes two records differ. Tests use it to prove an operation left the register untouched.
bool SameBytes(const DeviceRecord& a, const DeviceRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Converts the fixed-size name field back to text through NameFieldText, so tests can compare
// names as strings.
std::u16string StoredName(const DeviceRecord& record) { return std::u16string(NameFieldText(record.name)); }

// Wires a real record store, a Device Manage dialog and a test host. The dialog's connection runs
// over a serial object, a packet buffer and a simulated USB discovery, and each test may start a
// pty bus of serial readers.
class DeviceManageTest : public testing::Test {
 protected:
  void SetUp() override {
    // Expected texts such as u"Device Manage" are English, so the language must be set before the
    // dialog loads any resource.
    ASSERT_TRUE(UseEnglish());
    // Opens the record files in the data directory under the temporary home; Open returns 0 on
    // success.
    ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
    // Opening the host runs the dialog's start-up, which fills the list from the store, so the
    // store must already be open.
    host.Open();
  }

  // A form that passes every check: device `id` named `name` on COM1 at 115200.
  void FillForm(const std::u16string& name, const std::u16string& id) {
    dialog.deviceName = name;
    dialog.deviceIdText = id;
    dialog.linkMode = LINK_SERIAL;
    dialog.comPort = 0;
    // Index 4 in the baud list {9600, 19200, 38400, 57600, 115200} is 115200, and comPort 0 is
    // COM1, which the Add test shows is stored as 1.
    dialog.baudRate = 4;
    dialog.newBaudRate = 4;
    // Both fields are set together so the confirmation check passes; four characters stay within
    // the 14-character limit the checks enforce.
    dialog.password = dialog.confirmPassword = u"1234";
    dialog.wiegandMode = 1;
    dialog.identifyMode = 0;
    // The numeric fields are text that CheckForm parses. The values 10, 30, 5 and 3 lie inside the
    // ranges the CheckForm cases probe: 1 to 60, up to 180, 0 to 99 and 0 to 99.
    dialog.fpTimeOut = u"10";
    dialog.standbyTime = u"30";
    dialog.lockDelay = u"5";
    dialog.alarmTimeText = u"3";
    dialog.indicator = 1;
    // The security level is stored as detectThreshold, so level 3 comes back as detectThreshold 3.
    dialog.securityLevel = 3;
  }

  // Registers a device through the form, as the operator does.
  void AddDevice(const std::u16string& name, uint8_t id) {
    // The id goes through the form as decimal text, so AddDevice passes the same checks the
    // operator's input does.
    FillForm(name, DecimalText(id));
    dialog.OnAdd();
    // On failure this prints the last message the dialog showed, which names the check that
    // refused the add.
    ASSERT_TRUE(store.DeviceExists(id)) << ToUtf8(host.Texts().empty() ? u"" : host.Texts().back());
    // Clears the add's messages so later Texts() comparisons see only what the test itself
    // triggers.
    host.messages.clear();
  }

  // Reads a record by id. A missing id records a failure and returns a zero-filled record, so the
  // test goes on instead of stopping.
  DeviceRecord Stored(uint8_t id) {
    DeviceRecord record{};
    EXPECT_EQ(store.GetDevice(id, &record), STORE_OK);
    return record;
  }

  void Select(const std::u16string& name) {
    // Deselecting first keeps at most the matching row selected. A name that matches no row leaves
    // nothing selected.
    dialog.deviceList.DeselectAll();
    for (int row = 0; row < dialog.deviceList.GetItemCount(); ++row)
      if (dialog.deviceList.GetItemText(row, 0) == name) dialog.deviceList.SetSelected(row, true);
    // The dialog is told explicitly. This call is what loads the selected record into the form; in
    // the Add test, Select(u"Door") sets deviceIdText to "7".
    dialog.OnSelectionChanged();
  }

  // Returns the column-0 text of every row in list order, which follows ascending device id.
  std::vector<std::u16string> ListRows() {
    std::vector<std::u16string> rows;
    for (int row = 0; row < dialog.deviceList.GetItemCount(); ++row)
      rows.push_back(dialog.deviceList.GetItemText(row, 0));
    return rows;
  }

  // A pty bus on COM1 with readers of the given ids (the first answers id 0).
  void StartBus(std::initializer_list<SimReaderConfig> readers) {
    // A new bus replaces any earlier one, and the unique_ptr destroys the old bus. The
    // link-failure test relies on this to start a reader with another password.
    bus = std::make_unique<PtyBus>("COM1");
    ASSERT_TRUE(bus->Ok());
    // Readers are added in the given order. The first one answers id 0, and Reader() returns it by
    // default.
    for (const SimReaderConfig& config : readers) bus->AddReader(config);
    ASSERT_TRUE(bus->Start());
  }
  // at() throws for an index past the readers added, so a wrong index fails loudly.
  SimReader& Reader(size_t index = 0) { return *bus->Readers().at(index); }

  // Pumps the host's loop until the worker posts its done message. Returns false if the message
  // does not arrive within the limit; callers assert on the result.
  bool FinishWork() { return host.PumpUntilMessage(WM_USER_WORK_DONE, 20000); }

  // Get Information with no row selected, the one-reader question answered
  // No: the reader on COM1 is read into the form, nothing stored.
  bool ReadUnregistered(const std::u16string& password) {
    // With the name and id empty and no row selected, Get Information asks whether only one reader
    // is on the line.
    FillForm(u"", u"");
    dialog.password = dialog.confirmPassword = password;
    // Queues the answer to that question. Answering Yes would stop the operation, as the Yes test
    // shows.
    host.Answer(ID_NO);
    dialog.OnGetInformation();
    return FinishWork();
  }

  // The default password "1234" matches FillForm's, so the reader accepts the form's link. users =
  // 2 later shows up as userCount "2".
  static SimReaderConfig ReaderWithId(uint8_t id, const std::string& password = "1234") {
    SimReaderConfig config;
    config.id = id;
    config.password = password;
    config.users = 2;
    return config;
  }

  // Members are built in this order and destroyed in reverse. The language guard and temporary
  // home outlive the store. The connection needs serial, buffer and usbReaders already built, and
  // the dialog needs store and connection. The host is destroyed first, before the dialog it
  // wraps.
  ScopedLanguageRestore restoreLanguage;
  ScopedTempHome home;
  // Captures the link layer's message boxes separately from the dialog's own, so tests can tell
  // CheckDevice's words from the dialog's.
  RecordingMessageBoxes linkBoxes;  // boxes of the link layer (CheckDevice)
  CRecordStore store;
  // Declared before serial, so a running bus is destroyed only after the connection and dialog
  // that talk over it.
  std::unique_ptr<PtyBus> bus;
  CSerial serial;
  PacketBuffer buffer;
  SimReaderDiscovery usbReaders;
  CCommunication connection{serial, buffer, usbReaders};
  CDeviceManageDlg dialog{store, connection};
  TestDialogHost host{dialog};
};

// The records are put straight into the store, in the order 9 then 2, before a fresh dialog opens.
// Its list must therefore come from the store sorted by id, not from the order of insertion.
TEST_F(DeviceManageTest, OpensWithAnEmptyFormAndTheRegisteredNames) {
  DeviceRecord door{};
  SetNameField(door.name, u"Door");
  door.deviceInfo.deviceId = 9;
  // PutDevice returns zero on success, hence ASSERT_FALSE.
  ASSERT_FALSE(store.PutDevice(9, door));
  DeviceRecord gate{};
  SetNameField(gate.name, u"Gate");
  gate.deviceInfo.deviceId = 2;
  ASSERT_FALSE(store.PutDevice(2, gate));

  // A second dialog is needed because the fixture's dialog opened before these records existed.
  CDeviceManageDlg fresh(store, connection);
  TestDialogHost freshHost(fresh);
  freshHost.Open();
  EXPECT_EQ(fresh.texts.caption, u"Device Manage");
  ASSERT_EQ(fresh.deviceList.GetColumnCount(), 1);
  EXPECT_EQ(fresh.deviceList.GetColumn(0).heading, u"Device Name");
  EXPECT_EQ(fresh.deviceList.GetColumn(0).alignment, REPORT_ALIGN_CENTER);
  EXPECT_TRUE(fresh.deviceList.IsSingleSelection());
  ASSERT_EQ(fresh.deviceList.GetItemCount(), 2);
  EXPECT_EQ(fresh.deviceList.GetItemText(0, 0), u"Gate");  // ascending id
  EXPECT_EQ(fresh.deviceList.GetItemText(1, 0), u"Door");
  // -1 means no row is selected.
  EXPECT_EQ(fresh.SelectedDeviceId(), -1);
  // Stored baud codes are the list index plus one in the tests below. For example, index 1 (19200)
  // is stored as code 2.
  EXPECT_EQ(fresh.baudRates, (Texts{u"9600", u"19200", u"38400", u"57600", u"115200"}));
  EXPECT_EQ(fresh.comPorts.size(), 8u);
  // A fresh form has no link mode and no new baud rate selected, so the checks refuse it until
  // both are chosen.
  EXPECT_EQ(fresh.linkMode, -1);
  EXPECT_EQ(fresh.newBaudRate, -1);
  EXPECT_EQ(fresh.alarmTimeText, u"0");
  EXPECT_EQ(fresh.securityLevel, 1);
  EXPECT_TRUE(fresh.deviceName.empty() && fresh.deviceIdText.empty() && fresh.fpTimeOut.empty());
}

// One table row: what labels the trace, change edits an otherwise valid form, and refusal is the
// one message expected, or empty for acceptance.
struct FormCase {
  const char* what;
  std::function<void(CDeviceManageDlg&)> change;
  std::u16string refusal;  // empty: accepted
};

TEST_F(DeviceManageTest, CheckFormReportsTheFirstFailingFieldOnly) {
  // The cases probe these bounds: id 1 to 255, standby up to 180, lock delay 0 to 99, fingerprint
  // time-out 1 to 60, alarm 0 to 99, and a password of up to 14 characters that fit the code page.
  // Trailing text after leading digits passes ("7x", "60s"), but text with no digits does not. A
  // confirmation that differs only by a trailing space is refused.
  const FormCase cases[] = {
      {"id 0", [](CDeviceManageDlg& d) { d.deviceIdText = u"0"; }, LoadResString(IDS_BAD_DEVICE_ID)},
      {"id 256", [](CDeviceManageDlg& d) { d.deviceIdText = u"256"; }, LoadResString(IDS_BAD_DEVICE_ID)},
      {"id abc", [](CDeviceManageDlg& d) { d.deviceIdText = u"abc"; }, LoadResString(IDS_BAD_DEVICE_ID)},
      {"id empty", [](CDeviceManageDlg& d) { d.deviceIdText.clear(); }, LoadResString(IDS_BAD_DEVICE_ID)},
      {"id 7x", [](CDeviceManageDlg& d) { d.deviceIdText = u"7x"; }, u""},
      {"standby 180", [](CDeviceManageDlg& d) { d.standbyTime = u"180"; }, u""},
      {"standby 181", [](CDeviceManageDlg& d) { d.standbyTime = u"181"; },
       LoadResString(IDS_BAD_STANDBY_TIME)},
      {"lock delay 0", [](CDeviceManageDlg& d) { d.lockDelay = u"0"; }, u""},
      {"lock delay 100", [](CDeviceManageDlg& d) { d.lockDelay = u"100"; },
       LoadResString(IDS_BAD_LOCK_DELAY)},
      {"fp time out 0", [](CDeviceManageDlg& d) { d.fpTimeOut = u"0"; }, LoadResString(IDS_BAD_FP_TIME_OUT)},
      {"fp time out 61", [](CDeviceManageDlg& d) { d.fpTimeOut = u"61"; },
       LoadResString(IDS_BAD_FP_TIME_OUT)},
      {"fp time out 60s", [](CDeviceManageDlg& d) { d.fpTimeOut = u"60s"; }, u""},
      {"no mode", [](CDeviceManageDlg& d) { d.linkMode = -1; }, LoadResString(IDS_SELECT_CONNECTION_MODE)},
      {"usb without port",
       [](CDeviceManageDlg& d) {
         // Even in USB mode a missing port is refused, so the port is required in every mode.
         d.linkMode = LINK_USB;
         d.comPort = -1;
       },
       LoadResString(IDS_SELECT_COM_PORT)},
      {"no baud rate", [](CDeviceManageDlg& d) { d.baudRate = -1; }, LoadResString(IDS_SELECT_BAUD_RATE)},
      {"15-character password",
       [](CDeviceManageDlg& d) { d.password = d.confirmPassword = u"123456789012345"; },
       LoadResString(IDS_DEVICE_PASSWORD_TOO_LONG)},
      {"password outside the code page",
       [](CDeviceManageDlg& d) { d.password = d.confirmPassword = u"\u043f\u0430\u0440\u043e\u043b\u044c"; },
       LoadResString(IDS_PASSWORD_NOT_STORABLE)},
      {"code page password", [](CDeviceManageDlg& d) { d.password = d.confirmPassword = u"\u20ac\u00e9t\u00e9"; },
       u""},
      {"passwords differ in case", [](CDeviceManageDlg& d) { d.confirmPassword = u"1234 "; },
       u"Password you typed do not match"},
      {"no wiegand mode", [](CDeviceManageDlg& d) { d.wiegandMode = -1; }, LoadResString(IDS_SELECT_WIEGAND)},
      {"no identify mode", [](CDeviceManageDlg& d) { d.identifyMode = -1; },
       LoadResString(IDS_SELECT_IDENTIFY)},
      {"alarm -1", [](CDeviceManageDlg& d) { d.alarmTimeText = u"-1"; },
       u"Please Input Correct Lock Alarm Time(0~99s)"},
      {"alarm 100", [](CDeviceManageDlg& d) { d.alarmTimeText = u"100"; },
       u"Please Input Correct Lock Alarm Time(0~99s)"},
      {"no indicator", [](CDeviceManageDlg& d) { d.indicator = -1; }, LoadResString(IDS_SELECT_INDICATOR)},
      {"bad id, standby and indicator",
       [](CDeviceManageDlg& d) {
         d.indicator = -1;
         d.standbyTime = u"999";
         d.deviceIdText = u"0";
       },
       LoadResString(IDS_BAD_DEVICE_ID)},
      {"bad fp time out and no mode",
       [](CDeviceManageDlg& d) {
         d.linkMode = -1;
         d.fpTimeOut = u"x";
       },
       LoadResString(IDS_BAD_FP_TIME_OUT)},
  };
  // Each case starts from the same valid form for id 5, so only that case's change can make it
  // fail. The last two cases change several fields to pin the order of checks: the id is checked
  // before standby and indicator, and the fingerprint time-out before the link mode.
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.what);
    FillForm(u"Door", u"5");
    c.change(dialog);
    // Clears messages left by the previous case, so each expectation covers only its own CheckForm
    // call.
    host.messages.clear();
    // CheckForm must return true exactly when no refusal is expected.
    EXPECT_EQ(dialog.CheckForm(), c.refusal.empty());
    // A refusal shows exactly one message, for the first failing field, never a list.
    EXPECT_EQ(host.Texts(), c.refusal.empty() ? Texts{} : Texts{c.refusal});
  }
}

TEST_F(DeviceManageTest, AlarmTimeTakesOnlyIntegersAndKeepsItsLastValue) {
  FillForm(u"Door", u"5");
  // Spaces around the digits are accepted, and the value is parsed into alarmTime.
  dialog.alarmTimeText = u" 12 ";
  EXPECT_TRUE(dialog.CheckForm());
  EXPECT_EQ(dialog.alarmTime, 12);

  dialog.alarmTimeText = u"1.5";
  // Counts DataToControls calls so far, to prove the refusal pushes the restored value back to the
  // controls.
  int shownBefore = host.dataToControlsCount;
  EXPECT_FALSE(dialog.CheckForm());
  EXPECT_EQ(host.Texts(), Texts{LoadResString(IDS_ENTER_INTEGER)});
  EXPECT_EQ(dialog.alarmTimeText, u"12");  // the field shows its previous value again
  EXPECT_GT(host.dataToControlsCount, shownBefore);

  // Add stops there too: nothing is registered with a value nobody typed.
  host.messages.clear();
  dialog.alarmTimeText = u"abc";
  // Add runs the same check first, so it stops with the integer message and registers nothing
  // under id 5.
  dialog.OnAdd();
  EXPECT_EQ(host.Texts(), Texts{LoadResString(IDS_ENTER_INTEGER)});
  EXPECT_FALSE(store.DeviceExists(5));
}

TEST_F(DeviceManageTest, AddStoresTheFormAndAFourteenCharacterPasswordWithoutTerminator) {
  // "7x" registers id 7 from the leading digits. The 14-character password fills the whole
  // password field.
  FillForm(u"Door", u"7x");
  dialog.password = dialog.confirmPassword = u"ABCDEFGHIJKLMN";
  // Only newBaudRate reaches the record: index 1 stores baudCode 2, while baudRate stays at index
  // 4.
  dialog.newBaudRate = 1;
  dialog.OnAdd();
  // Success shows no message at all, and the new row is not left selected.
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(ListRows(), Texts{u"Door"});
  EXPECT_EQ(dialog.SelectedDeviceId(), -1);

  DeviceRecord stored = Stored(7);
  EXPECT_EQ(StoredName(stored), u"Door");
  // Building the string from sizeof stored.password compares every byte of the field. All 14
  // characters fill it, so no terminator fits inside.
  EXPECT_EQ(std::string(stored.password, sizeof stored.password), "ABCDEFGHIJKLMN");
  EXPECT_EQ(stored.registeredBy, 0);  // the byte after the field stays untouched
  // LINK_SERIAL is stored as 0, and form index 0 (COM1) as comPort 1.
  EXPECT_EQ(stored.linkMode, 0);
  EXPECT_EQ(stored.comPort, 1);
  EXPECT_EQ(stored.deviceInfo.baudCode, 2);  // "New BaudRate", not "BaudRate"
  // The form's securityLevel 3 becomes detectThreshold 3.
  EXPECT_EQ(stored.detectThreshold, 3);
  EXPECT_EQ(stored.deviceInfo.wiegandMode, 1);
  EXPECT_EQ(stored.deviceInfo.identifyMode, 0);
  EXPECT_EQ(stored.deviceInfo.fingerTimeout, 10);
  EXPECT_EQ(stored.deviceInfo.standbyTime, 30);
  EXPECT_EQ(stored.deviceInfo.lockDelay, 5);
  EXPECT_EQ(stored.deviceInfo.alarmTime, 3);
  EXPECT_EQ(stored.deviceInfo.indicator, 1);
  // The device was never read from a reader, so its firmware stays 0.
  EXPECT_EQ(stored.firmwareVersion, 0u);

  // The file holds the 14 bytes as they are.
  std::string dump;
  // Runs the dump tool through a shell, found on PATH, against the device file. The test needs
  // that tool installed.
  FILE* pipe = popen(("db5.3_dump " + DataDirectory() + "DeviceInfo.db").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char chunk[4096];
  // Collects the tool's whole output in 4096-byte chunks until fread returns 0.
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) dump.append(chunk, n);
  // A non-zero close status means the tool failed, for example because the file was missing.
  ASSERT_EQ(pclose(pipe), 0);
  // find searches the whole output, so the bytes may sit anywhere in it. The full dump is printed
  // on failure.
  EXPECT_NE(dump.find("4142434445464748494a4b4c4d4e00"), std::string::npos) << dump;

  // Shown again: the same 14 characters, and a device never read shows zeros.
  FillForm(u"", u"");
  Select(u"Door");
  EXPECT_EQ(dialog.password, u"ABCDEFGHIJKLMN");
  EXPECT_EQ(dialog.confirmPassword, u"ABCDEFGHIJKLMN");
  EXPECT_EQ(dialog.deviceIdText, u"7");
  // Stored baudCode 2 is shown as index 1 in both baud lists.
  EXPECT_EQ(dialog.baudRate, 1);
  EXPECT_EQ(dialog.newBaudRate, 1);
  EXPECT_EQ(dialog.firmware, u"0.0.0.0");
  EXPECT_EQ(dialog.userCount, u"0");
  EXPECT_EQ(dialog.fpCount, u"0");
  EXPECT_EQ(dialog.cardCount, u"0");
  EXPECT_EQ(dialog.securityLevel, 3);
}

TEST_F(DeviceManageTest, AddRefusesWithOneMessageAndStoresNothing) {
  // Device 5 is registered so that the duplicate-id and duplicate-name cases have something to
  // clash with.
  AddDevice(u"Door", 5);
  // 31 characters is the longest name accepted and 32 the shortest refused.
  const std::u16string thirtyOne(31, u'n'), thirtyTwo(32, u'n');
  struct Case {
    const char* what;
    std::u16string name, id;
    std::function<void(CDeviceManageDlg&)> change;
    std::u16string refusal;
  } cases[] = {
      {"empty name", u"", u"6", nullptr, LoadResString(IDS_INPUT_DEVICE_NAME)},
      {"same id, other name", u"Gate", u"5", nullptr, LoadResString(IDS_DEVICE_ID_EXISTS)},
      {"same name, other id", u"Door", u"6", nullptr, LoadResString(IDS_DEVICE_NAME_EXISTS)},
      {"32-character name", thirtyTwo, u"6", nullptr, LoadResString(IDS_DEVICE_NAME_TOO_LONG)},
      {"line end in the name", u"Front\ndoor", u"6", nullptr, LoadResString(IDS_NAME_NOT_STORABLE)},
      {"control character in the name", u"Gate\x07", u"6", nullptr, LoadResString(IDS_NAME_NOT_STORABLE)},
      {"no new baud rate", u"Gate", u"6", [](CDeviceManageDlg& d) { d.newBaudRate = -1; },
       LoadResString(IDS_SELECT_BAUD_RATE)},
      {"bad form before the name", u"", u"0", nullptr, LoadResString(IDS_BAD_DEVICE_ID)},
  };
  // Each case uses id 6 or 0, never 5, and must leave only "Door" listed and nothing stored under
  // 6. In "bad form before the name" the name is also empty, yet the bad id is reported, so
  // CheckForm runs before the name checks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FillForm(c.name, c.id);
    // A null change leaves the form as FillForm set it.
    if (c.change) c.change(dialog);
    host.messages.clear();
    dialog.OnAdd();
    EXPECT_EQ(host.Texts(), Texts{c.refusal});
    EXPECT_EQ(ListRows(), Texts{u"Door"});
    EXPECT_FALSE(store.DeviceExists(6));
  }
  // The refused adds did not touch device 5's stored values either.
  EXPECT_EQ(Stored(5).deviceInfo.standbyTime, 30);

  // Names differing only in case are different names; 31 characters fit.
  AddDevice(u"A", 6);
  AddDevice(u"a", 7);
  AddDevice(thirtyOne, 8);
  EXPECT_EQ(ListRows(), (Texts{u"Door", u"A", u"a", thirtyOne}));
}

TEST_F(DeviceManageTest, AFullRegisterRefusesAddBeforeAnyCheck) {
  // Fills every id from 1 to 255 directly in the store, so no id is free.
  for (int id = 1; id <= 255; ++id) {
    DeviceRecord record{};
    SetNameField(record.name, u"Reader " + DecimalText(id));
    record.deviceInfo.deviceId = static_cast<uint8_t>(id);
    ASSERT_FALSE(store.PutDevice(record.deviceInfo.deviceId, record));
  }
  // The records bypassed the dialog, so the list is refreshed by hand to show all 255.
  dialog.FillDeviceList();
  ASSERT_EQ(dialog.deviceList.GetItemCount(), 255);
  // The empty name and non-numeric id would each be refused on their own; the full-register
  // message comes instead, so that check runs first.
  FillForm(u"", u"abc");
  dialog.OnAdd();
  EXPECT_EQ(host.Texts(), Texts{LoadResString(IDS_DEVICES_FULL)});
}

TEST_F(DeviceManageTest, DeleteRemovesTheDeviceAndItsEnrolmentRecords) {
  // Both devices get enrolment user 100, to show that deleting id 5 removes only its own records.
  AddDevice(u"Door", 5);
  AddDevice(u"Gate", 6);
  ASSERT_EQ(store.AddEnrollUser(5, 100), STORE_OK);
  ASSERT_EQ(store.AddEnrollUser(5, 101), STORE_OK);
  ASSERT_EQ(store.AddEnrollUser(6, 100), STORE_OK);

  // With no row selected, Delete asks for a selection and touches nothing.
  dialog.OnDelete();
  EXPECT_EQ(host.Texts(), Texts{LoadResString(IDS_SELECT_DEVICE_TO_DELETE)});

  host.messages.clear();
  Select(u"Door");
  // Answering No to the confirmation leaves the device in place.
  host.Answer(ID_NO);
  dialog.OnDelete();
  EXPECT_EQ(host.Texts(), Texts{LoadResString(IDS_REALLY_DELETE)});
  EXPECT_TRUE(store.DeviceExists(5));

  // No answer is queued this time, and the removal checked below shows that the question passes.
  dialog.OnDelete();  // Yes
  EXPECT_FALSE(store.DeviceExists(5));
  EXPECT_EQ(ListRows(), Texts{u"Gate"});
  EnrollHeader header;
  // Both of device 5's enrolments are gone, while user 100 of device 6 stays.
  EXPECT_NE(store.GetEnrollHeader(5, 100, header), STORE_OK);
  EXPECT_NE(store.GetEnrollHeader(5, 101, header), STORE_OK);
  EXPECT_EQ(store.GetEnrollHeader(6, 100, header), STORE_OK);
  EXPECT_EQ(dialog.deviceName, u"Door");  // the form keeps the deleted device's values

  // A new device under the old id starts without enrolments.
  AddDevice(u"Door 2", 5);
  // Checks that the first enrolment record in the store is not one for id 5.
  EXPECT_FALSE(store.FirstEnroll(header) && header.deviceId == 5);
}

TEST_F(DeviceManageTest, GetInformationWithoutSelectionAsksTheOneDeviceQuestionAndYesOpensNothing) {
  // Starts a single reader with id 5 on COM1.
  StartBus({ReaderWithId(5)});
  FillForm(u"", u"");
  // Yes to the one-device question stops Get Information before any link opens.
  host.Answer(ID_YES);
  dialog.OnGetInformation();
  EXPECT_EQ(host.Texts(), Texts{LoadResString(IDS_ONE_DEVICE_ONLY)});
  // No port is open, no command reached the reader, and no worker started.
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_TRUE(Reader().CommandLog().empty());
  EXPECT_FALSE(dialog.WorkerRunning());
}

TEST_F(DeviceManageTest, ReadingAnUnregisteredReaderShowsItsValuesAndStoresNothingUntilAdd) {
  SimReaderConfig config = ReaderWithId(5);
  config.firmwareVersion = 0x01020304;
  config.detectThreshold = 4;
  StartBus({config});
  // The reader's own settings block is edited so that it differs from what AddDevice stores: its
  // baud code 3 should appear as list index 2, and its standby time as 77.
  SimInfoBlock block = Reader().DeviceInfo();
  block[0] = 3;   // 38400
  block[5] = 77;  // standby time
  Reader().SetDeviceInfo(block);
  AddDevice(u"Door", 5);  // the id is registered already, with other values
  // A byte copy of the registered record, compared after the read.
  const DeviceRecord before = Stored(5);

  FillForm(u"typed", u"");
  dialog.password = dialog.confirmPassword = u"1234";
  // COM1 at 115200 is where the bus listens.
  dialog.comPort = 0;
  dialog.baudRate = 4;
  host.Answer(ID_NO);
  dialog.OnGetInformation();
  // Get Information returns with the worker still running and the controls disabled, so the read
  // happens off the window's thread.
  ASSERT_TRUE(dialog.WorkerRunning());
  EXPECT_FALSE(dialog.controlsEnabled);
  ASSERT_TRUE(FinishWork());

  // Only the one-device question and the done notice are shown.
  EXPECT_EQ(host.Texts(), (Texts{LoadResString(IDS_ONE_DEVICE_ONLY), LoadResString(IDS_GET_INFO_DONE)}));
  EXPECT_TRUE(dialog.controlsEnabled);
  EXPECT_EQ(dialog.deviceName, u"Door");  // the registered device of that id
  EXPECT_EQ(dialog.deviceIdText, u"5");
  EXPECT_EQ(dialog.standbyTime, u"77");
  // Code 3 read from the reader shows as index 2 in both lists.
  EXPECT_EQ(dialog.baudRate, 2);
  EXPECT_EQ(dialog.newBaudRate, 2);
  EXPECT_EQ(dialog.firmware, u"1.2.3.4");
  EXPECT_EQ(dialog.userCount, u"2");
  EXPECT_EQ(dialog.securityLevel, 4);
  // The read does not supply the password, so both fields come back empty.
  EXPECT_TRUE(dialog.password.empty());
  EXPECT_TRUE(dialog.confirmPassword.empty());
  EXPECT_EQ(dialog.linkMode, LINK_SERIAL);  // the link fields stay as chosen
  EXPECT_EQ(dialog.comPort, 0);
  // With no row selected, commands address id 0, the id the first reader answers.
  EXPECT_EQ(Reader().CommandLog().front().deviceId, 0);  // addressed as id 0

  // Reading an unregistered reader stores nothing, even when its id matches a registered device.
  EXPECT_TRUE(SameBytes(before, Stored(5)));
  EXPECT_EQ(ListRows(), Texts{u"Door"});
}

TEST_F(DeviceManageTest, ANewUserRegistersASimulatedReaderAndChangesItsSettings) {
  StartBus({ReaderWithId(12, "pw")});

  // Get Information with no row selected fills the form from the reader.
  ASSERT_TRUE(ReadUnregistered(u"pw"));
  // The id comes from the reader, while the name stays empty for the operator to type.
  EXPECT_EQ(dialog.deviceIdText, u"12");
  EXPECT_TRUE(dialog.deviceName.empty());

  // Name and password typed, then Add.
  dialog.deviceName = u"Front door";
  // The read cleared the password fields, so they are typed again before Add.
  dialog.password = dialog.confirmPassword = u"pw";
  host.messages.clear();
  dialog.OnAdd();
  ASSERT_TRUE(host.messages.empty()) << ToUtf8(host.Texts().front());
  ASSERT_TRUE(store.DeviceExists(12));
  // The reader's baud code 5 (115200, index 4 plus one) is what gets stored.
  EXPECT_EQ(Stored(12).deviceInfo.baudCode, 5);

  // Set Information changes the reader; Get Information brings it back.
  Select(u"Front door");
  // New settings typed into the form of the selected device, then written to the reader.
  dialog.standbyTime = u"120";
  dialog.securityLevel = 5;
  dialog.password = dialog.confirmPassword = u"new";
  dialog.OnSetInformation();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(host.Texts().back(), LoadResString(IDS_SET_INFO_DONE));
  // Byte 5 of the block now holds the standby time 120. The security level arrives as the detect
  // threshold, and the password as the first bytes of the reader's password.
  EXPECT_EQ(Reader().DeviceInfo()[5], 120);
  EXPECT_EQ(Reader().DetectThreshold(), 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Reader().Password().data()), 3), "new");

  // The form is cleared and a dummy standby time typed, so the values checked below must have come
  // back from the reader.
  FillForm(u"", u"");
  Select(u"Front door");
  dialog.standbyTime = u"1";
  dialog.OnGetInformation();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(host.Texts().back(), LoadResString(IDS_GET_INFO_DONE));
  EXPECT_EQ(dialog.standbyTime, u"120");
  EXPECT_EQ(dialog.securityLevel, 5);
  EXPECT_EQ(dialog.password, u"new");
  // Get Information on a selected device also updates its stored record, including the user count.
  EXPECT_EQ(Stored(12).deviceInfo.standbyTime, 120);
  EXPECT_EQ(Stored(12).userCount, 2);

  // The scan's own check finds it with what the register now holds.
  EXPECT_EQ(ConnectDevice(connection, store, 12, false, false, true), LINK_OPEN);
}

TEST_F(DeviceManageTest, SetInformationMovesTheDeviceAndItsEnrolmentsToTheNewId) {
  StartBus({ReaderWithId(5)});
  AddDevice(u"Door", 5);
  // These enrolments under id 5 must follow the device to its new id.
  ASSERT_EQ(store.AddEnrollUser(5, 100), STORE_OK);
  ASSERT_EQ(store.AddEnrollUser(5, 101), STORE_OK);

  Select(u"Door");
  // Only the id changes in the form; the change is confirmed by the question shown before the work
  // starts.
  dialog.deviceIdText = u"9";
  dialog.OnSetInformation();
  // At this point only the question has been shown; the worker has not reported yet.
  EXPECT_EQ(host.Texts(), Texts{LoadResString(IDS_REALLY_SET_INFO)});
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(host.Texts(), (Texts{LoadResString(IDS_REALLY_SET_INFO), LoadResString(IDS_SET_INFO_DONE)}));

  EXPECT_FALSE(store.DeviceExists(5));
  // The record moved: nothing remains under 5, and under 9 it keeps its name with deviceId updated
  // inside.
  EXPECT_EQ(Stored(9).deviceInfo.deviceId, 9);
  EXPECT_EQ(StoredName(Stored(9)), u"Door");
  EnrollHeader header;
  EXPECT_EQ(store.GetEnrollHeader(9, 100, header), STORE_OK);
  EXPECT_EQ(store.GetEnrollHeader(9, 101, header), STORE_OK);
  EXPECT_NE(store.GetEnrollHeader(5, 100, header), STORE_OK);
  EXPECT_EQ(ListRows(), Texts{u"Door"});
  EXPECT_EQ(dialog.deviceIdText, u"9");
  // The reader itself now answers id 9.
  EXPECT_EQ(Reader().Id(), 9);
  // The link was opened for the id the reader had.
  EXPECT_EQ(Reader().CommandLog().front().deviceId, 5);
}

TEST_F(DeviceManageTest, SetInformationRefusesATakenIdOrNameBeforeAnyLinkOpens) {
  StartBus({ReaderWithId(5)});
  AddDevice(u"Door", 5);
  AddDevice(u"Gate", 6);
  struct Case {
    const char* what;
    std::u16string name, id;
    Texts shown;
  } cases[] = {
      {"id of another device",
       u"Door",
       u"6",
       {LoadResString(IDS_REALLY_SET_INFO), LoadResString(IDS_DEVICE_ID_EXISTS)}},
      {"name of another device", u"Gate", u"5", {LoadResString(IDS_DEVICE_NAME_EXISTS)}},
      {"name too long", std::u16string(40, u'x'), u"5", {LoadResString(IDS_DEVICE_NAME_TOO_LONG)}},
  };
  // For a taken id, the question comes before the refusal, while name problems are refused before
  // asking. In every case no port opens and the reader receives no command.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Select(u"Door");
    dialog.deviceName = c.name;
    dialog.deviceIdText = c.id;
    host.messages.clear();
    dialog.OnSetInformation();
    EXPECT_EQ(host.Texts(), c.shown);
    EXPECT_FALSE(serial.IsOpen());
    EXPECT_TRUE(Reader().CommandLog().empty());
  }
  // Neither stored name changed.
  EXPECT_EQ(StoredName(Stored(5)), u"Door");
  EXPECT_EQ(StoredName(Stored(6)), u"Gate");

  // Keeping its own name passes.
  Select(u"Door");
  // Door unchanged keeps its own name and id, which the duplicate checks must not count as a
  // clash.
  dialog.OnSetInformation();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(host.Texts().back(), LoadResString(IDS_SET_INFO_DONE));
}

TEST_F(DeviceManageTest, SetInformationStoresNewBaudRateWhileTheLinkUsesBaudRate) {
  StartBus({ReaderWithId(5)});
  AddDevice(u"Door", 5);
  Select(u"Door");
  dialog.baudRate = 4;     // 115200: how the reader listens now
  dialog.newBaudRate = 0;  // 9600: what it is to use from now on
  dialog.OnSetInformation();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(host.Texts().back(), LoadResString(IDS_SET_INFO_DONE));
  // The line still runs at 115200, so the link was opened with baudRate, not newBaudRate.
  EXPECT_EQ(LineSpeed(bus->SlavePath()), B115200);
  // The reader's block and the store both hold code 1, which is list index 0 plus one.
  EXPECT_EQ(Reader().DeviceInfo()[0], 1);
  EXPECT_EQ(Stored(5).deviceInfo.baudCode, 1);
  EXPECT_EQ(dialog.baudRate, 0);  // the form shows the stored code in both lists
  EXPECT_EQ(dialog.newBaudRate, 0);

  // Without a "New BaudRate" nothing starts.
  Select(u"Door");
  // Without a new baud rate the check refuses before any command is sent.
  dialog.newBaudRate = -1;
  host.messages.clear();
  // ClearLog drops the first operation's commands, so the emptiness check covers this call only.
  Reader().ClearLog();
  dialog.OnSetInformation();
  EXPECT_EQ(host.Texts(), Texts{LoadResString(IDS_SELECT_BAUD_RATE)});
  EXPECT_TRUE(Reader().CommandLog().empty());
}

TEST_F(DeviceManageTest, AReaderErrorDuringSetInformationLeavesTheRegisterAlone) {
  StartBus({ReaderWithId(5)});
  AddDevice(u"Door", 5);
  ASSERT_EQ(store.AddEnrollUser(5, 100), STORE_OK);
  const DeviceRecord before = Stored(5);
  // The reader answers its set-info command with error code 112.
  Reader().ScriptError(CMD_SET_DEVICE_INFO, 1, 112);

  Select(u"Door");
  // Both an id change and a setting change are pending, so a partial write would show as a moved
  // or changed record.
  dialog.deviceIdText = u"9";
  dialog.standbyTime = u"99";
  dialog.OnSetInformation();
  ASSERT_TRUE(FinishWork());
  // GetResultText turns the reader's code into the text shown after the question.
  EXPECT_EQ(host.Texts(), (Texts{LoadResString(IDS_REALLY_SET_INFO), GetResultText(112)}));
  EXPECT_EQ(host.Texts().back(), u"Invalid Parameter");
  EXPECT_TRUE(dialog.controlsEnabled);
  // The record under 5, its enrolment, and the absence of id 9 all match the state before the
  // failed write.
  EXPECT_TRUE(SameBytes(before, Stored(5)));
  EXPECT_FALSE(store.DeviceExists(9));
  EnrollHeader header;
  EXPECT_EQ(store.GetEnrollHeader(5, 100, header), STORE_OK);
}

TEST_F(DeviceManageTest, GetInformationFollowsAReaderThatReportsAnotherId) {
  // Over USB the reader answers whatever id the packets carry, so the reader
  // registered as 5 can turn out to call itself 7.
  SimReader& reader = usbReaders.AddReader("sdb", ReaderWithId(7)).Reader();
  AddDevice(u"Door", 5);
  AddDevice(u"Gate", 6);
  ASSERT_EQ(store.AddEnrollUser(5, 100), STORE_OK);
  ASSERT_EQ(ListRows(), (Texts{u"Door", u"Gate"}));

  Select(u"Door");
  // The link mode is switched to USB in the form, and the read stores it: the record ends with
  // LINK_USB.
  dialog.linkMode = LINK_USB;
  dialog.OnGetInformation();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(host.Texts(), Texts{LoadResString(IDS_GET_INFO_DONE)});
  // Get Information re-keys the device from 5 to the 7 the reader reports, moving its enrolment.
  // Sorted by id, Door now follows Gate.
  EXPECT_FALSE(store.DeviceExists(5));
  EXPECT_EQ(StoredName(Stored(7)), u"Door");
  EXPECT_EQ(Stored(7).linkMode, LINK_USB);
  EnrollHeader header;
  EXPECT_EQ(store.GetEnrollHeader(7, 100, header), STORE_OK);
  EXPECT_NE(store.GetEnrollHeader(5, 100, header), STORE_OK);
  EXPECT_EQ(ListRows(), (Texts{u"Gate", u"Door"}));
  EXPECT_EQ(dialog.deviceIdText, u"7");

  // An id that another device holds overwrites nothing.
  SimInfoBlock block = reader.DeviceInfo();
  // Byte 1 of the block holds the reader's id, here set to Gate's 6.
  block[1] = 6;
  reader.SetDeviceInfo(block);
  // Copies are taken so the refusal can be checked byte for byte.
  const DeviceRecord gate = Stored(6), door = Stored(7);
  host.messages.clear();
  Select(u"Door");
  dialog.linkMode = LINK_USB;
  dialog.OnGetInformation();
  ASSERT_TRUE(FinishWork());
  // The clash is reported, and neither Gate nor Door is overwritten.
  EXPECT_EQ(host.Texts(), Texts{LoadResString(IDS_DEVICE_ID_EXISTS)});
  EXPECT_TRUE(SameBytes(gate, Stored(6)));
  EXPECT_TRUE(SameBytes(door, Stored(7)));
}

TEST_F(DeviceManageTest, DeviceInitWithARowSelectedAddressesTheFormsLink) {
  // Reader 3 comes first, so it answers id 0; reader 5 is the registered device.
  StartBus({ReaderWithId(3), ReaderWithId(5)});
  AddDevice(u"Door", 5);
  Select(u"Door");
  host.Answer(ID_YES);  // really initialise
  host.Answer(ID_NO);   // no other reader on the line
  // The two queued answers are consumed in the order the questions come.
  dialog.OnDeviceInit();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(host.Texts(), (Texts{LoadResString(IDS_REALLY_INIT), LoadResString(IDS_ONE_DEVICE_ONLY),
                                 LoadResString(IDS_INIT_DONE)}));
  // Init goes to the reader answering id 0, not to the selected device's id 5.
  EXPECT_EQ(Reader(0).CallCount(CMD_INIT_DEVICE), 1);  // the one that answers id 0
  EXPECT_EQ(Reader(1).CallCount(CMD_INIT_DEVICE), 0);

  host.messages.clear();
  // No to the first question stops Init: there is no one-device question and no second init
  // command.
  host.Answer(ID_NO);
  dialog.OnDeviceInit();
  EXPECT_EQ(host.Texts(), Texts{LoadResString(IDS_REALLY_INIT)});
  EXPECT_EQ(Reader(0).CallCount(CMD_INIT_DEVICE), 1);
}

TEST_F(DeviceManageTest, AutoBrightnessShowsOnlyTheQuestionAndTheNotice) {
  StartBus({ReaderWithId(5)});
  AddDevice(u"Door", 5);

  // With no row selected, the message is this literal text, not a resource.
  dialog.OnAutoBrightnessAdjust();
  EXPECT_EQ(host.Texts(), Texts{u"Please Select Device"});

  host.messages.clear();
  Select(u"Door");
  dialog.OnAutoBrightnessAdjust();
  ASSERT_TRUE(FinishWork());
  // Only the question and the screen-sensor notice are shown, and the link layer shows nothing.
  EXPECT_EQ(host.Texts(), (Texts{LoadResString(IDS_REALLY_ADJUST), LoadResString(IDS_SCREEN_SENSOR)}));
  EXPECT_TRUE(linkBoxes.Texts().empty());
  EXPECT_EQ(Reader().CallCount(CMD_ADJUST_BRIGHTNESS), 1);
  // The controls are enabled again once the worker has finished.
  EXPECT_TRUE(dialog.controlsEnabled);
}

TEST_F(DeviceManageTest, HiddenIspButtonSwitchesTheSelectedReader) {
  StartBus({ReaderWithId(5)});
  AddDevice(u"Door", 5);
  Select(u"Door");
  // No answer is queued, and the question passes.
  dialog.OnEnterIspMode();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(host.Texts(), (Texts{LoadResString(IDS_REALLY_ISP), LoadResString(IDS_ISP_DONE)}));
  EXPECT_TRUE(Reader().InIspMode());
  // The ISP button ends hidden after use.
  EXPECT_FALSE(dialog.ispButtonVisible);
}

TEST_F(DeviceManageTest, ALinkThatCannotOpenIsReportedByTheWorkerAndStoresNothing) {
  AddDevice(u"Door", 5);
  const DeviceRecord before = Stored(5);
  Select(u"Door");
  dialog.linkMode = LINK_USB;  // and no USB reader attached
  // No bus was started either, so no serial reader exists.
  dialog.OnGetInformation();
  ASSERT_TRUE(FinishWork());
  // The failure reaches the operator only through the link layer's box, not the dialog's.
  EXPECT_TRUE(host.Texts().empty());
  EXPECT_EQ(linkBoxes.Texts(), Texts{GetConnectText(LINK_NO_USB_READER)});
  EXPECT_FALSE(dialog.WorkerRunning());
  EXPECT_TRUE(dialog.controlsEnabled);
  // The stored record is unchanged.
  EXPECT_TRUE(SameBytes(before, Stored(5)));

  // A reader that refuses the password: CheckDevice's words, then the ISP
  // button's own sentence, in that order.
  StartBus({ReaderWithId(5, "other")});
  // Clear drops the USB failure's box, so the two texts below belong to this attempt.
  linkBoxes.Clear();
  Select(u"Door");
  dialog.OnEnterIspMode();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(host.Texts(), Texts{LoadResString(IDS_REALLY_ISP)});
  ASSERT_EQ(linkBoxes.Texts().size(), 2u);
  // The second box is the link's unusable text, and the reader never entered ISP mode.
  EXPECT_EQ(linkBoxes.Texts()[1], GetConnectText(LINK_UNUSABLE));
  EXPECT_FALSE(Reader().InIspMode());
}

TEST_F(DeviceManageTest, TheWindowsThreadNeverWaitsForTheReader) {
  StartBus({ReaderWithId(5)});
  AddDevice(u"Door", 5);
  // The reader holds its answer to the connect's password check until the
  // test lets it go, which the test does only once the button has returned:
  // a connect made on the window's thread would never see that answer.
  std::promise<void> asked, release;
  // A shared future can be waited on from the reader's thread, while release stays with the test.
  std::shared_future<void> released = release.get_future().share();
  // The hook runs for each command the reader receives. seen limits the hold to the first password
  // check, and the 30-second wait bounds the hold if the test fails before releasing it.
  Reader().SetCommandHook([&asked, released, seen = false](const SimCommand& command) mutable {
    if (command.code != CMD_VERIFY_DEVICE_PASSWORD || seen) return;
    seen = true;
    // Tells the test the worker is now blocked inside the connect.
    asked.set_value();
    released.wait_for(std::chrono::seconds(30));
  });
  // The connection test also answers late, so the worker is slow even before the password check.
  Reader().Script(CMD_TEST_CONNECTION, 1, Fault::Delay(1000));  // a slow reader, answering after 1 s

  Select(u"Door");
  dialog.OnGetInformation();
  // The button has already returned while the connect is still pending.
  ASSERT_TRUE(dialog.WorkerRunning());
  EXPECT_FALSE(dialog.controlsEnabled);
  // Waits up to 20 seconds for the worker to reach the password check.
  ASSERT_EQ(asked.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  // The reader is being waited for, and this thread still gets its messages.
  host.PostMessage(WM_USER_DATA_TO_CONTROLS, 0, 0);
  const int shown = host.dataToControlsCount;
  // Pump handles exactly this one message and returns without waiting for the worker.
  EXPECT_EQ(host.Pump(), 1u);
  EXPECT_EQ(host.dataToControlsCount, shown + 1);
  EXPECT_TRUE(dialog.WorkerRunning());

  // Lets the reader answer, so the worker can finish.
  release.set_value();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(host.Texts(), Texts{LoadResString(IDS_GET_INFO_DONE)});
  // The held answer caused no link-layer box.
  EXPECT_TRUE(linkBoxes.Texts().empty());
  EXPECT_TRUE(dialog.controlsEnabled);
}

TEST_F(DeviceManageTest, AutoBrightnessKeepsWhatTheOperatorTyped) {
  StartBus({ReaderWithId(5)});
  AddDevice(u"Door", 5);
  // The field as the window shows it: members go there on DataToControls
  // and come back from it on ControlsToData.
  std::u16string onScreen;
  // onScreen stands for the control: DataToControls copies the member to it, and ControlsToData
  // copies it back.
  host.onDataToControls = [&] { onScreen = dialog.fpTimeOut; };
  host.onControlsToData = [&] { dialog.fpTimeOut = onScreen; };
  Select(u"Door");
  // Selecting the device showed its stored 10 on screen.
  ASSERT_EQ(onScreen, u"10");

  onScreen = u"55";  // typed, not saved
  dialog.OnAutoBrightnessAdjust();
  EXPECT_EQ(onScreen, u"55");  // disabling the controls wrote nothing back
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(onScreen, u"55");
  // After the worker, the typed 55 has reached the member, yet the record still holds 10.
  EXPECT_EQ(dialog.fpTimeOut, u"55");
  EXPECT_EQ(Stored(5).deviceInfo.fingerTimeout, 10);
  EXPECT_EQ(Reader().CallCount(CMD_ADJUST_BRIGHTNESS), 1);
}

TEST_F(DeviceManageTest, AddAfterGetInformationStoresWhatWasRead) {
  SimReaderConfig config = ReaderWithId(12, "pw");
  config.firmwareVersion = 0x01020304;
  config.detectThreshold = 4;
  config.users = 3;
  StartBus({config});
  // Reads the unregistered reader and retypes the password, which the read clears.
  auto readUnregistered = [&] {
    // An ASSERT inside a lambda ends only the lambda, not the test; the failure is still recorded.
    ASSERT_TRUE(ReadUnregistered(u"pw"));
    ASSERT_EQ(dialog.firmware, u"1.2.3.4");
    dialog.password = dialog.confirmPassword = u"pw";  // the reader does not tell it
  };

  readUnregistered();
  dialog.deviceName = u"Front door";
  dialog.OnAdd();
  // Add keeps what the read brought: firmware, user count and threshold from the reader's config.
  const DeviceRecord added = Stored(12);
  EXPECT_EQ(added.firmwareVersion, 0x01020304u);
  EXPECT_EQ(added.userCount, 3);
  EXPECT_EQ(added.detectThreshold, 4);
  EXPECT_EQ(StoredName(added), u"Front door");
  EXPECT_EQ(std::string(added.password, 2), "pw");
  Select(u"Front door");
  EXPECT_EQ(dialog.firmware, u"1.2.3.4");
  EXPECT_EQ(dialog.userCount, u"3");

  // Under another id the form describes another reader: nothing read is kept.
  ASSERT_FALSE(store.DeleteDevice(12));
  dialog.FillDeviceList();
  readUnregistered();
  dialog.deviceName = u"Elsewhere";
  // A different id than the one read means the form describes another reader, so the read values
  // are dropped and zeros are stored.
  dialog.deviceIdText = u"13";
  dialog.OnAdd();
  EXPECT_EQ(Stored(13).firmwareVersion, 0u);
  EXPECT_EQ(Stored(13).userCount, 0);
}

TEST_F(DeviceManageTest, RecordsThatCannotBeReadAreListedByIdAndRefused) {
  // Ids 1 and 3 hold values of 100 and 140 bytes (a file written elsewhere);
  // both start like a record named "Ghost".
  AddDevice(u"Door", 2);
  // The store is closed while raw values are written to its files, then reopened.
  store.Close();
  ASSERT_TRUE(PutRawDeviceValue(DataDirectory(), 1, DeviceValueOfLength(100, 1, u"Ghost")));
  ASSERT_TRUE(PutRawDeviceValue(DataDirectory(), 3, DeviceValueOfLength(140, 3, u"Ghost")));
  ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
  const std::u16string marker = LoadResString(IDS_UNREADABLE_RECORD);
  ASSERT_EQ(marker, u"(unreadable record)");
  dialog.FillDeviceList();
  // Unreadable records are listed as their id plus the marker, in id order around Door at id 2.
  EXPECT_EQ(ListRows(), (Texts{u"1 " + marker, u"Door", u"3 " + marker}));
  uint8_t found = 0;
  // A name inside an unreadable value cannot be found by search.
  EXPECT_NE(store.FindDeviceByName(u"Ghost", found), STORE_OK);  // no name is read from them

  StartBus({ReaderWithId(1)});
  // Typed values that selecting an unreadable row must not replace.
  FillForm(u"typed", u"4");
  Select(u"1 " + marker);
  // Selecting the row yields UNREADABLE_ROW instead of an id.
  EXPECT_EQ(dialog.SelectedDeviceId(), UNREADABLE_ROW);
  EXPECT_EQ(dialog.deviceName, u"typed");  // the form is left alone
  const std::function<void()> operations[] = {[&] { dialog.OnGetInformation(); },
                                              [&] { dialog.OnSetInformation(); },
                                              [&] { dialog.OnAutoBrightnessAdjust(); },
                                              [&] { dialog.OnEnterIspMode(); }};
  // Each reader operation is refused with the same message and starts no worker. The bus is
  // running, so the empty log shows that no command was sent.
  for (const auto& operation : operations) {
    host.messages.clear();
    operation();
    EXPECT_EQ(host.Texts(), Texts{LoadResString(IDS_RECORD_UNREADABLE)});
    EXPECT_FALSE(dialog.WorkerRunning());
  }
  EXPECT_TRUE(Reader().CommandLog().empty());

  // Delete still takes it away, by its id.
  host.messages.clear();
  Select(u"3 " + marker);
  // No answer is queued; the question passes and the row is removed.
  dialog.OnDelete();
  EXPECT_EQ(host.Texts(), Texts{LoadResString(IDS_REALLY_DELETE)});
  EXPECT_EQ(ListRows(), (Texts{u"1 " + marker, u"Door"}));
  DeviceEntry entry;
  // Walks the store's entries: id 1 is still unreadable, then comes Door, then nothing.
  ASSERT_TRUE(store.FirstDeviceEntry(entry));
  EXPECT_EQ(entry.id, 1);
  EXPECT_FALSE(entry.readable);
  ASSERT_TRUE(store.NextDeviceEntry(entry));
  EXPECT_TRUE(entry.readable);
  EXPECT_EQ(StoredName(entry.record), u"Door");
  EXPECT_FALSE(store.NextDeviceEntry(entry));
}

// The worker may be inside a reader command when the operator closes the
// window; its result must reach nothing, and nothing may wait on a window.
class DeviceManageCloseTest : public testing::Test {
 protected:
  // Same language and store setup as the main fixture, but Door is put directly with baud code 5,
  // and one reader runs on a bus created with the fixture.
  void SetUp() override {
    ASSERT_TRUE(UseEnglish());
    ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
    SetNameField(door.name, u"Door");
    door.deviceInfo.deviceId = 5;
    // Code 5 matches baudRate index 4, which StartGetInformation uses.
    door.deviceInfo.baudCode = 5;
    ASSERT_FALSE(store.PutDevice(5, door));
    // bus is built in the member initialiser, so here it only needs checking.
    ASSERT_TRUE(bus->Ok());
    SimReaderConfig config;
    config.id = 5;
    SimReader& reader = bus->AddReader(config);
    ASSERT_TRUE(bus->Start());
    // The link check reads the block once; the worker's read gets no answer.
    reader.Script(CMD_GET_DEVICE_INFO, 2, Fault::Silent());
    // The hook counts calls itself and fires workerInside on the second read, the one left
    // unanswered. A promise can be set only once, which the == 2 test keeps to.
    reader.SetCommandHook([this, calls = 0](const SimCommand& command) mutable {
      if (command.code == CMD_GET_DEVICE_INFO && ++calls == 2) workerInside.set_value();
    });
  }

  // Get Information on "Door" over COM1.
  void StartGetInformation() {
    host->Open();
    // Selects row 0, Door, the only record, and sets the link fields directly.
    dialog->deviceList.SetSelected(0, true);
    dialog->linkMode = LINK_SERIAL;
    dialog->comPort = 0;
    dialog->baudRate = 4;
    dialog->OnGetInformation();
  }

  // The same, returning once the worker waits on the reader.
  void StartWaitingWorker() {
    // Returns only once the worker is waiting for the silent read.
    StartGetInformation();
    ASSERT_TRUE(dialog->WorkerRunning());
    // Waits up to 10 seconds for the worker to reach that read.
    ASSERT_EQ(workerInside.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  }

  // No message box may have appeared, and the stored record must equal the one put in SetUp.
  void ExpectNothingShownOrStored() {
    EXPECT_TRUE(boxes.Texts().empty());
    DeviceRecord after{};
    ASSERT_EQ(store.GetDevice(5, &after), STORE_OK);
    EXPECT_TRUE(SameBytes(door, after));
  }

  // Members are destroyed in reverse order. bus, dialog and host are unique_ptrs, so each test can
  // destroy them in its own order.
  ScopedLanguageRestore restoreLanguage;
  ScopedTempHome home;
  RecordingMessageBoxes boxes;
  CRecordStore store;
  DeviceRecord door{};
  // Declared before connection, so when the fixture destroys it, the bus goes after the dialog.
  std::unique_ptr<PtyBus> bus = std::make_unique<PtyBus>("COM1");
  std::promise<void> workerInside;
  CSerial serial;
  PacketBuffer buffer;
  SimReaderDiscovery noUsbReaders;
  CCommunication connection{serial, buffer, noUsbReaders};
  std::unique_ptr<CDeviceManageDlg> dialog = std::make_unique<CDeviceManageDlg>(store, connection);
  std::unique_ptr<TestDialogHost> host = std::make_unique<TestDialogHost>(*dialog);
};

TEST_F(DeviceManageCloseTest, TheWindowGoesWhileASilentReaderHoldsTheWorker) {
  StartWaitingWorker();
  dialog->OnCancel();  // Escape while the controls are disabled
  // Cancel ends the dialog even with a worker running.
  EXPECT_TRUE(host->ended);
  host.reset();  // the window is gone while the worker still waits
  bus.reset();   // the line drops, so the silent read ends at once
  // Destroying the dialog must return with the worker ended and nothing shown or stored.
  dialog.reset();
  ExpectNothingShownOrStored();
}

TEST_F(DeviceManageCloseTest, AnAbandonedConnectShowsNothing) {
  // This time the worker is still connecting: the reader ignores the test.
  SimReader& reader = *bus->Readers().front();
  // Drops the SetUp script, so the connect, not the read, is what hangs.
  reader.ClearScript();
  reader.Script(CMD_TEST_CONNECTION, 1, Fault::Silent());
  std::promise<void> connecting;
  // Replaces the SetUp hook too, so workerInside is never set in this test.
  reader.SetCommandHook([&connecting, seen = false](const SimCommand& command) mutable {
    if (command.code != CMD_TEST_CONNECTION || seen) return;
    seen = true;
    connecting.set_value();
  });
  StartGetInformation();
  // Waits until the connect's test command has reached the reader.
  ASSERT_EQ(connecting.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  dialog->OnCancel();
  EXPECT_TRUE(host->ended);
  host.reset();
  bus.reset();  // the connect fails now, and would say "Please check connection"
  dialog.reset();
  ExpectNothingShownOrStored();
}

TEST_F(DeviceManageCloseTest, AResultArrivingAfterCloseIsNotHandled) {
  StartWaitingWorker();
  dialog->OnCancel();
  bus.reset();  // the worker's read fails now; its result must not come back
  // Gives the done message 500 to arrive; it must not be delivered to the closed dialog.
  EXPECT_FALSE(host->PumpUntilMessage(WM_USER_WORK_DONE, 500));
  // No message of any kind is left queued.
  EXPECT_TRUE(host->messages.empty());
  host.reset();
  dialog.reset();
  ExpectNothingShownOrStored();
}

}  // namespace
