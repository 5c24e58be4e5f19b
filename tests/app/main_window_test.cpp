/*
 * Drives the main reader-list window against a real record store in a temporary home and simulated
 * readers on a PtyBus, checking the listed rows, the device scan with its states and cancel, and
 * how a damaged or foreign register file is reported. The fixture registers readers 2, 5 and 9 and
 * closes the store again so the window opens it; only 2 and 5 have simulations. RecordingWindow
 * keeps the order of scan states per row. Tests pump the host until the scan button reads Device
 * Scan again, which marks the end of a scan.
 */
#include "app/veyra_control_dlg.h"

#include <gtest/gtest.h>

#include <cstring>

#include "link/communication.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "reader-sim/reader_sim.h"
#include "store/record_store.h"
#include "support/language.h"
#include "support/reader_record.h"
#include "support/temp_home.h"
#include "support/test_dialog_host.h"
#include "ui/window_messages.h"

namespace {

// Readers registered here default to link mode 0.
DeviceRecord SerialRecord(uint8_t id, const std::u16string& name, const char* password, uint8_t linkMode = 0) {
  return ReaderRecord({.id = id, .name = name, .password = password, .linkMode = linkMode});
}

// Keeps every scan state the worker posts, in order.
class RecordingWindow : public CVeyraControlDlg {
 public:
  using CVeyraControlDlg::CVeyraControlDlg;
  void OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override {
    if (message == WM_USER_SCAN_STATE) states.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
    // Forwarding after recording keeps the window's own handling of every message.
    CVeyraControlDlg::OnMessage(message, wParam, lParam);
  }
  std::vector<std::pair<int, int>> states;
};

// Three registered readers, 2, 5 and 9, on COM1; 2 and 5 answer there.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseEnglish());
    ASSERT_EQ(store.Open(directory), 0);
    ASSERT_FALSE(store.PutDevice(2, SerialRecord(2, u"Gate", "1111")));
    ASSERT_FALSE(store.PutDevice(5, SerialRecord(5, u"Hall", "5555")));
    ASSERT_FALSE(store.PutDevice(9, SerialRecord(9, u"Yard", "9999")));
    store.Close();  // the window opens it, as at start-up
    // Only readers 2 and 5 get simulated counterparts; 9 has none, so it never answers.
    gate = &bus.AddReader({.id = 2, .password = "1111"});
    hall = &bus.AddReader({.id = 5, .password = "5555"});
    bus.Start();
  }

  std::vector<std::u16string> States() const {
    std::vector<std::u16string> states;
    for (const auto& row : window.rows) states.push_back(row.linkState);
    return states;
  }

  ScopedTempHome home;
  std::u16string directory = FromUtf8(DataDirectory());
  PacketBuffer buffer{};
  CSerial serial;
  CCommunication connection{serial, buffer};
  CRecordStore store;
  PtyBus bus{"COM1"};
  SimReader* gate = nullptr;
  SimReader* hall = nullptr;
  RecordingWindow window{store, connection, directory, ManagementDialogs{}};
  TestDialogHost host{window};
};

TEST_F(MainWindowTest, ListsTheRegisterInIdOrder) {
  host.Open();
  ASSERT_EQ(window.rows.size(), 3u);
  // The No column counts from 0 in list order, while the list follows device ids.
  EXPECT_EQ(window.rows[0].number, u"0");
  EXPECT_EQ(window.rows[0].deviceId, u"2");
  EXPECT_EQ(window.rows[1].number, u"1");
  EXPECT_EQ(window.rows[1].deviceId, u"5");
  EXPECT_EQ(window.rows[2].number, u"2");
  EXPECT_EQ(window.rows[2].deviceId, u"9");
  EXPECT_EQ(window.rows[2].name, u"Yard");
  EXPECT_EQ(window.caption, u"Fingerprint Access Reader");
  EXPECT_EQ(window.columnHeaders, (std::vector<std::u16string>{u"No", u"Device ID", u"Device Name", u"RS485 Link Statue"}));
}

TEST_F(MainWindowTest, ScanMarksEachRowInTurn) {
  host.Open();
  window.OnScanButton();
  // While scanning, the button reads Cancel and the other buttons are disabled.
  EXPECT_EQ(window.scanText, u"Cancel");
  EXPECT_FALSE(window.buttonsEnabled);
  EXPECT_FALSE(window.settingEnabled);  // the store has one user while a scan runs
  ASSERT_TRUE(host.PumpUntil([&] { return window.scanText == u"Device Scan"; }));
  // Pairs are (row, state). Each row passes through state 2 before its result; rows 0 and 1 end at
  // 1, shown as On-line, and row 2, which has no simulated reader, ends at 0, shown as Off-Line.
  EXPECT_EQ(window.states, (std::vector<std::pair<int, int>>{{0, 2}, {0, 1}, {1, 2}, {1, 1}, {2, 2}, {2, 0}}));
  EXPECT_EQ(States(), (std::vector<std::u16string>{u"On-line", u"On-line", u"Off-Line"}));
  EXPECT_TRUE(window.buttonsEnabled);
  EXPECT_TRUE(window.settingEnabled);
  EXPECT_TRUE(host.messages.empty());
  // Every reader was addressed by its own id, on the serial bus.
  EXPECT_GE(gate->CallCount(0x251), 1);
  EXPECT_GE(hall->CallCount(0x251), 1);
}

TEST_F(MainWindowTest, CancelDuringSecondReaderLeavesThirdRowEmpty) {
  host.Open();
  // Delaying reader 5's answer by 300 ms keeps row 1 in Connecting... long enough for the second
  // press to land.
  hall->Script(0x251, 1, Fault::Delay(300));
  window.OnScanButton();
  ASSERT_TRUE(host.PumpUntil([&] { return window.rows[1].linkState == u"Connecting..."; }));
  window.OnScanButton();  // Cancel: waits for the reader being probed
  host.Pump();
  EXPECT_EQ(window.scanText, u"Device Scan");
  EXPECT_TRUE(window.buttonsEnabled);
  EXPECT_EQ(window.rows[0].linkState, u"On-line");
  // Row 2 was never probed, so it keeps its empty state text.
  EXPECT_EQ(window.rows[2].linkState, u"");
}

TEST_F(MainWindowTest, UsbRegisteredReaderIsProbedOnItsComPort) {
  host.Open();
  // Reader 2 is rewritten with link mode 1 after the window opened and is still reached on COM1,
  // where its simulation answers.
  ASSERT_FALSE(store.PutDevice(2, SerialRecord(2, u"Gate", "1111", /*linkMode=*/1)));
  window.OnScanButton();
  ASSERT_TRUE(host.PumpUntil([&] { return window.scanText == u"Device Scan"; }));
  EXPECT_EQ(window.rows[0].linkState, u"On-line");
}

TEST_F(MainWindowTest, WrongStoredPasswordIsOffLine) {
  host.Open();
  // The stored password no longer matches reader 5's simulation: the row goes Off-Line without any
  // message box.
  ASSERT_FALSE(store.PutDevice(5, SerialRecord(5, u"Hall", "0000")));
  window.OnScanButton();
  ASSERT_TRUE(host.PumpUntil([&] { return window.scanText == u"Device Scan"; }));
  EXPECT_EQ(window.rows[1].linkState, u"Off-Line");
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(MainWindowTest, ManagementDialogsNotBuiltYetSayTheyAreNotAvailable) {
  host.Open();
  window.OnEmployeeManage();
  ASSERT_EQ(host.messages.size(), 1u);
  // With an empty ManagementDialogs the button shows one message and opens no child dialog.
  EXPECT_TRUE(host.children.empty());
}

TEST(MainWindowScan, NoRecordsNoScan) {
  ScopedTempHome home;
  ASSERT_TRUE(UseEnglish());
  PacketBuffer buffer{};
  CSerial serial;
  CCommunication connection{serial, buffer};
  CRecordStore store;
  CVeyraControlDlg window{store, connection, FromUtf8(DataDirectory()), {}};
  TestDialogHost host{window};
  host.Open();
  // With no records the press changes nothing: the button keeps its text and the other buttons
  // stay enabled.
  window.OnScanButton();
  EXPECT_EQ(window.scanText, u"Device Scan");
  EXPECT_TRUE(window.buttonsEnabled);
}

TEST(MainWindowScan, ScansNoMoreRowsThanItHoldsIds) {
  // 256 keys, as a record file written elsewhere may have; the readers are
  // on no port, so each probe fails at once.
  ScopedTempHome home;
  ASSERT_TRUE(UseEnglish());
  std::u16string directory = FromUtf8(DataDirectory());
  CRecordStore store;
  ASSERT_EQ(store.Open(directory), 0);
  for (int id = 0; id <= 255; ++id) {
    // Port 0 puts each reader on no port, so every probe fails at once.
    ReaderRecordFields fields{.id = static_cast<uint8_t>(id), .name = u"Reader", .comPort = 0};
    ASSERT_FALSE(store.PutDevice(fields.id, ReaderRecord(fields)));
  }
  store.Close();
  PacketBuffer buffer{};
  CSerial serial;
  CCommunication connection{serial, buffer};
  CVeyraControlDlg window{store, connection, directory, {}};
  TestDialogHost host{window};
  host.Open();
  ASSERT_EQ(window.rows.size(), 256u);
  window.OnScanButton();
  ASSERT_TRUE(host.PumpUntil([&] { return window.scanText == u"Device Scan"; }));
  // All 256 rows are listed, but the scan covers rows 0 to 254 only; the last row keeps its empty
  // text.
  EXPECT_EQ(window.rows[254].linkState, u"Off-Line");
  EXPECT_EQ(window.rows[255].linkState, u"");
}

// The store's word on its files reaches the operator at start-up.
TEST_F(MainWindowTest, ADamagedRegisterIsRepairedAndTheOperatorIsTold) {
  const std::string path = ToUtf8(directory) + "DeviceInfo.db";
  {
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    // The meta page's root page number turns to nonsense: the leaf survives.
    std::fseek(file, 88, SEEK_SET);
    // These four bytes overwrite the root page number at offset 88.
    const char garbage[4] = {'\xff', '\xff', 0, 0};
    std::fwrite(garbage, 1, sizeof garbage, file);
    std::fclose(file);
  }
  host.Open();
  // Exactly one message reaches the operator; rfind at 0 checks its start, and the repaired
  // register still lists all three readers.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text.rfind(
                directory + u"DeviceInfo.db was damaged and has been repaired: 3 records kept", 0),
            0u)
      << ToUtf8(host.messages[0].text);
  EXPECT_EQ(window.rows.size(), 3u);
}

TEST_F(MainWindowTest, ARegisterThatIsNotARecordFileIsNamedAndNotShownEmpty) {
  const std::string path = ToUtf8(directory) + "DeviceInfo.db";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  // A plain text file takes the register's place.
  std::fputs("this is a text file, not a register\n", file);
  std::fclose(file);
  host.Open();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            u"The record file " + directory +
                u"DeviceInfo.db can not be used: not a record file (not a Berkeley DB B-tree). "
                u"Move it away to start with an empty one.");
  // The list stays empty, and the message above names the file, so the empty list is not taken for
  // an empty register.
  EXPECT_TRUE(window.rows.empty());
}

}  // namespace
