// The Upload/Download and Connection Setting windows as real widgets over
// real record files and a simulated reader.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <atomic>
#include <functional>
#include <memory>

#include "platform/paths.h"
#include "platform/text_codec.h"
#include "qt/field_labels.h"
#include "qt/report_ctrl_widget.h"
#include "qt/transfer/up_download_dlg_view.h"
#include "qt/transfer/upload_setting_dlg_view.h"
#include "qt/view_registry.h"
#include "support/qt_process_until.h"
#include "reader-sim/reader_sim.h"
#include "support/language.h"
#include "support/reader_record.h"
#include "support/recording_message_boxes.h"
#include "support/temp_home.h"

namespace {

// Builds the transfer views over a record store in the data directory and a CCommunication whose
// serial port, packet buffer and reader discovery live as members, with English texts and recorded
// message boxes.
class TransferViewsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseEnglish());
    // Open returns 0 on success; every test here needs the store open before a view is created.
    ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
  }

  template <typename T>
  T* Find(QWidget& view, const char* name) {
    // A missing widget fails the test with its name but still returns null, so a caller that
    // dereferences it must first check it or accept the crash.
    T* widget = view.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // Every label names its field, reaches it with Alt and lends it its name.
  static void ExpectLabelled(QWidget& view, const QStringList& names) {
    QStringList found;
    for (auto* label : view.findChildren<QLabel*>()) {
      // Only labels with a buddy are checked, since those are the ones that name a field.
      if (!label->buddy()) continue;
      EXPECT_TRUE(label->text().contains(QLatin1Char('&'))) << label->text().toStdString();
      // The accessible name is derived from the label text, and the buddy must carry exactly that
      // name.
      const QString name = AccessibleLabelName(label->text());
      EXPECT_EQ(label->buddy()->accessibleName(), name);
      found << name;
    }
    // Each expected name must be among the labels found, so a missing label fails even if the
    // others are right.
    for (const QString& name : names) EXPECT_TRUE(found.contains(name)) << name.toStdString();
  }

  ScopedLanguageRestore restoreLanguage;
  ScopedTempHome home;
  RecordingMessageBoxes boxes;
  CRecordStore store;
  CSerial serial;
  PacketBuffer buffer;
  SimReaderDiscovery noUsbReaders;
  // Declared after serial, buffer and noUsbReaders, so all three exist when the connection is
  // built over them.
  CCommunication connection{serial, buffer, noUsbReaders};
};

TEST_F(TransferViewsTest, RegistryKnowsTheTransferViews) {
  CUpDownloadDlg transfer(store, connection);
  int id = 0;
  // A zeroed password is enough here, since no transfer is started.
  uint8_t password[DEVICE_PASSWORD_SIZE] = {};
  CUploadSettingDlg setting(store, connection, id, password);
  EXPECT_NE(dynamic_cast<UpDownloadDlgView*>(CreateDialogView(transfer, nullptr).get()), nullptr);
  EXPECT_NE(dynamic_cast<UploadSettingDlgView*>(CreateDialogView(setting, nullptr).get()), nullptr);
}

TEST_F(TransferViewsTest, ATransferShowsItsLogAndProgressAndKeepsOnlyCancelEnabled) {
  PtyBus bus("COM1");
  ASSERT_TRUE(bus.Ok());
  // The simulated reader has id 3, password "1234" and four enrolled users.
  SimReader& reader = bus.AddReader({.id = 3, .password = "1234", .users = 4});
  ASSERT_TRUE(bus.Start());
  // PutDevice reports success as false, so the check asserts false.
  ASSERT_FALSE(store.PutDevice(3, ReaderRecord({.id = 3, .name = u"Door"})));
  for (uint32_t user = 1; user <= 4; ++user) ASSERT_EQ(store.AddEnrollUser(3, user), STORE_OK);
  for (uint32_t user = 1; user <= 4; ++user)
    ASSERT_EQ(store.AddTemplate(3, user, 0, 0, FingerTemplate{}), STORE_OK);
  // The reader holds its second template until the test has looked at the window.
  std::atomic<bool> looked{false};
  // calls is captured by value in a mutable lambda, so it counts across hook calls; on the second
  // template read the reader's thread spins until the test has inspected the busy window.
  reader.SetCommandHook([&, calls = 0](const SimCommand& command) mutable {
    if (command.code == CMD_READ_TEMPLATE && ++calls == 2)
      while (!looked.load()) std::this_thread::yield();
  });

  CUpDownloadDlg logic(store, connection);
  UpDownloadDlgView view(logic, nullptr);
  // Open fills the view from the logic before it is shown.
  view.Open();
  view.show();
  EXPECT_EQ(view.windowTitle(), QStringLiteral("Upload/Download"));
  ExpectLabelled(view, {"Upload Device", "User List", "Download Device"});
  EXPECT_TRUE(Find<QPushButton>(view, "selectAll")->isHidden());
  auto* progress = Find<QProgressBar>(view, "progress");
  // The bar runs from 1 to 100 and starts at its minimum.
  EXPECT_EQ(progress->minimum(), 1);
  EXPECT_EQ(progress->maximum(), 100);
  EXPECT_EQ(progress->value(), 1);

  auto* uploadList = Find<QtReportCtrlWidget>(view, "uploadList");
  ASSERT_EQ(uploadList->model()->rowCount(), 1);
  // Selecting the device fills the user list, and its label then names the device ("User List in
  // Door").
  uploadList->selectRow(0);
  ExpectLabelled(view, {"User List in Door"});
  auto* userList = Find<QtReportCtrlWidget>(view, "userList");
  ASSERT_EQ(userList->model()->rowCount(), 4);
  userList->selectAll();

  auto* fromDeviceToPc = Find<QPushButton>(view, "fromDeviceToPc");
  auto* fromPcToDevice = Find<QPushButton>(view, "fromPcToDevice");
  // While the transfer runs, the button turns into Cancel and stays the only enabled control; the
  // close button, the other direction and the user list are disabled and the cursor is busy.
  fromDeviceToPc->click();
  EXPECT_EQ(fromDeviceToPc->text(), QStringLiteral("Cancel"));
  EXPECT_TRUE(fromDeviceToPc->isEnabled());
  EXPECT_FALSE(fromPcToDevice->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(view, "close")->isEnabled());
  EXPECT_FALSE(userList->isEnabled());
  EXPECT_EQ(view.cursor().shape(), Qt::BusyCursor);
  // Lets the held reader go on, so the worker can finish.
  looked = true;

  ASSERT_TRUE(ProcessUntil([&] { return !logic.WorkerRunning(); }));
  auto* log = Find<QPlainTextEdit>(view, "log");
  // The log can trail the worker's end because its lines reach the view through events, so the
  // four success lines, one per user, are waited for separately.
  ASSERT_TRUE(ProcessUntil([&] { return log->toPlainText().count(QStringLiteral("successed")) == 4; }));
  EXPECT_TRUE(log->toPlainText().startsWith(QStringLiteral("Uploading 1 user's 0 FP Data is successed.")));
  // At the end the bar is full, the button has its text back and no message box was shown.
  EXPECT_EQ(progress->value(), 100);
  EXPECT_EQ(fromDeviceToPc->text(), QStringLiteral("From Device To PC"));
  EXPECT_TRUE(fromPcToDevice->isEnabled());
  EXPECT_NE(view.cursor().shape(), Qt::BusyCursor);
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(TransferViewsTest, ConnectionSettingLabelsItsFieldsAndRefusesABadId) {
  int id = 0;
  uint8_t password[DEVICE_PASSWORD_SIZE] = {};
  CUploadSettingDlg logic(store, connection, id, password);
  UploadSettingDlgView view(logic, nullptr);
  view.Open();
  EXPECT_EQ(view.windowTitle(), QStringLiteral("Connection Setting Dialog"));
  ExpectLabelled(view, {"Device ID", "Communication Mode", "ComPort", "BaudRate"});
  // The baud rate list opens on 9600.
  EXPECT_EQ(Find<QComboBox>(view, "baudRate")->currentText(), QStringLiteral("9600"));
  // 300 is refused with a message when OK is pressed, and no worker is started.
  Find<QLineEdit>(view, "deviceId")->setText(QStringLiteral("300"));
  Find<QPushButton>(view, "ok")->click();
  EXPECT_EQ(boxes.Texts(), std::vector<std::u16string>{u"Please Input Correct Device ID"});
  EXPECT_FALSE(logic.WorkerRunning());
}

// The box is unticked at every opening, and a tick reaches the download: a
// reader that keeps other bytes than it was given ends with the message.
TEST_F(TransferViewsTest, VerifyBoxStartsUntickedAndItsTickVerifiesTheDownload) {
  PtyBus bus("COM1");
  ASSERT_TRUE(bus.Ok());
  // flipUser = 7 makes the reader keep other bytes than it is given for user 7, which is the user
  // sent below.
  bus.AddReader({.id = 3, .password = "1234", .flipUser = 7});
  ASSERT_TRUE(bus.Start());
  // Device 1 is the source that holds user 7's template and device 3 is the target.
  ASSERT_FALSE(store.PutDevice(1, ReaderRecord({.id = 1, .name = u"Source"})));
  ASSERT_FALSE(store.PutDevice(3, ReaderRecord({.id = 3, .name = u"Door"})));
  ASSERT_EQ(store.AddEnrollUser(1, 7), STORE_OK);
  ASSERT_EQ(store.AddTemplate(1, 7, 0, 0, FingerTemplate{}), STORE_OK);

  CUpDownloadDlg logic(store, connection);
  UpDownloadDlgView view(logic, nullptr);
  view.Open();
  auto* verify = Find<QCheckBox>(view, "verifyAfterWrite");
  EXPECT_EQ(verify->text(), QStringLiteral("&Verify after writing"));
  EXPECT_FALSE(verify->isChecked());
  EXPECT_TRUE(verify->isEnabled());
  verify->click();
  // The tick is passed straight to the logic's flag, and the next Open resets both the box and the
  // flag.
  EXPECT_TRUE(logic.verifyAfterWrite);
  view.Open();
  EXPECT_FALSE(verify->isChecked()) << "a new opening starts unticked";
  EXPECT_FALSE(logic.verifyAfterWrite);

  verify->click();
  Find<QtReportCtrlWidget>(view, "uploadList")->selectRow(0);
  Find<QtReportCtrlWidget>(view, "userList")->selectAll();
  // Row 1 of the download list must be device 3 before its box is ticked as the target.
  ASSERT_EQ(logic.downloadList.GetItemText(1, DEVICE_COL_ID), u"3");
  logic.downloadList.SetCheck(1, true);
  Find<QPushButton>(view, "fromPcToDevice")->click();
  // The box is disabled for the whole transfer and enabled again once the worker has ended.
  EXPECT_FALSE(verify->isEnabled()) << "not changed under a running transfer";
  ASSERT_TRUE(ProcessUntil([&] { return !logic.WorkerRunning(); }));
  EXPECT_TRUE(verify->isEnabled());
  // Exactly one message, counting the one template that read back differently.
  EXPECT_EQ(boxes.Texts(), std::vector<std::u16string>{u"1 FP Data did not read back the same after writing. "
                                                       u"The log names the users and fingers."});
}

TEST_F(TransferViewsTest, VerifyBoxIsWordedInGerman) {
  ASSERT_TRUE(UseGerman());
  CUpDownloadDlg logic(store, connection);
  UpDownloadDlgView view(logic, nullptr);
  view.Open();
  // The German wording has its own mnemonic letter.
  EXPECT_EQ(Find<QCheckBox>(view, "verifyAfterWrite")->text(), QStringLiteral("Nach dem Schreiben &prüfen"));
}

}  // namespace
