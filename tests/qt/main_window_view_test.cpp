/*
 * Exercises the main window as real widgets: the device register filled from the record files, a
 * scan that reaches the simulated reader over a pty bus, column sizing in English and German, and
 * window placement saved on destruction and restored by the next view. Every view in a test is
 * built over the one CVeyraControlDlg from the fixture, so they share its store and connection.
 * The About box test runs the box modally and ends it from a zero-delay timer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTimer>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <cstdlib>
#include <filesystem>

#include "app/about_dlg.h"
#include "app/veyra_control_dlg.h"
#include "link/communication.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "qt/about_view.h"
#include "qt/main_window_view.h"
#include "qt/qt_text.h"
#include "qt/window_placement.h"
#include "reader-sim/reader_sim.h"
#include "store/record_store.h"
#include "support/language.h"
#include "support/recording_message_boxes.h"
#include "support/reader_record.h"
#include "support/temp_home.h"

namespace {

class MainWindowViewTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseEnglish());
    ASSERT_EQ(store.Open(directory), 0);
    ASSERT_FALSE(store.PutDevice(3, ReaderRecord({.id = 3, .name = u"Front Gate"})));
    // The store is closed again after device 3 has been written, leaving the record files for the
    // window logic that the views drive.
    store.Close();
    bus.AddReader({.id = 3, .password = "1234"});
    ASSERT_TRUE(bus.Start());
  }

  ScopedTempHome home;
  RecordingMessageBoxes boxes;
  std::u16string directory = FromUtf8(DataDirectory());
  PacketBuffer buffer{};
  CSerial serial;
  CCommunication connection{serial, buffer};
  CRecordStore store;
  PtyBus bus{"COM1"};
  // Declared last, because it is built from the store, connection and directory above it.
  CVeyraControlDlg window{store, connection, directory, ManagementDialogs{}};
};

TEST_F(MainWindowViewTest, ShowsTheModuleTextsAndTheRegister) {
  MainWindowView view(window, nullptr);
  view.Open();
  EXPECT_EQ(view.windowTitle(), QStringLiteral("Fingerprint Access Reader"));
  QTableWidget* list = view.DeviceList();
  ASSERT_EQ(list->columnCount(), 4);
  EXPECT_EQ(list->horizontalHeaderItem(3)->text(), QStringLiteral("RS485 Link Statue"));
  ASSERT_EQ(list->rowCount(), 1);
  EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("0"));
  // Column 1 shows device id 3 and column 2 its stored name.
  EXPECT_EQ(list->item(0, 1)->text(), QStringLiteral("3"));
  EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("Front Gate"));
  EXPECT_EQ(view.ScanButton()->text(), QStringLiteral("Device Scan"));
}

TEST_F(MainWindowViewTest, ScanClickMarksTheReaderOnLine) {
  MainWindowView view(window, nullptr);
  view.Open();
  view.ScanButton()->click();
  EXPECT_EQ(view.ScanButton()->text(), QStringLiteral("Cancel"));
  EXPECT_FALSE(view.DeviceManageButton()->isEnabled());
  // While the scan runs, the scan button becomes "Cancel" and the device manage button and the
  // setting action are disabled.
  EXPECT_FALSE(view.SettingAction()->isEnabled());
  // Each worker post wakes the loop; the deadline only guards against a hang.
  QDeadlineTimer deadline(20000);
  while (window.Scanning() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // The reader added with id 3 answered the scan, so the state column of its row now reads
  // "On-line".
  EXPECT_EQ(view.DeviceList()->item(0, 3)->text(), QStringLiteral("On-line"));
  EXPECT_EQ(view.ScanButton()->text(), QStringLiteral("Device Scan"));
  EXPECT_TRUE(view.DeviceManageButton()->isEnabled());
}

// Every header fits its column at the window's smallest width, in both
// languages, and name and state take equal shares of any extra width.
TEST_F(MainWindowViewTest, ColumnsShareTheWidthAndNoHeaderIsClipped) {
  ScopedLanguageRestore restoreLanguage;
  for (bool german : {false, true}) {
    SCOPED_TRACE(german ? "German" : "English");
    ASSERT_TRUE(german ? UseGerman() : UseEnglish());
    MainWindowView view(window, nullptr);
    view.Open();
    view.show();
    QHeaderView* header = view.DeviceList()->horizontalHeader();
    const QString stateHeader = view.DeviceList()->horizontalHeaderItem(3)->text();
    EXPECT_EQ(stateHeader, german ? QStringLiteral("RS485-Verbindungsstatus") : QStringLiteral("RS485 Link Statue"));
    // QWidget::resize is bounded by the minimum size, so QSize(1, 1) gives the window's smallest
    // size, while 1200x500 gives it extra width to share out.
    for (const QSize size : {QSize(1, 1), QSize(1200, 500)}) {
      view.resize(size);
      QApplication::processEvents();
      for (int column = 0; column < 4; ++column)
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column << " at " << size.width();
      // The difference may be 1 pixel, which allows for an odd number of spare pixels.
      EXPECT_LE(std::abs(header->sectionSize(2) - header->sectionSize(3)), 1);
    }
    view.hide();
  }
}

TEST_F(MainWindowViewTest, TheWindowComesBackWhereItWasLeft) {
  {
    MainWindowView view(window, nullptr);
    view.Open();
    view.setGeometry(40, 50, 900, 460);
  }
  EXPECT_TRUE(std::filesystem::exists(WindowPlacementPath().toStdString()));
  EXPECT_FALSE(std::filesystem::exists(ConfigDirectory() + "VeyraSetting110831.Dat"))
      << "the settings file keeps its fixed layout and is not touched";
  MainWindowView again(window, nullptr);
  again.Open();
  // Only the size is compared; the position given to setGeometry is not checked.
  EXPECT_EQ(again.size(), QSize(900, 460));
}

TEST_F(MainWindowViewTest, AboutBoxShowsTheModulesItemAndOkEndsIt) {
  CAboutDlg about;
  AboutView view(about, nullptr);
  // The zero-delay timer fires once RunModal's event loop is running, so the checks see the box as
  // it is shown, and the Ok click then ends the run with IDOK_RESULT.
  QTimer::singleShot(0, &view, [&] {
    EXPECT_EQ(view.windowTitle(), QStringLiteral("About VeyraControl"));
    const QString text = view.findChild<QLabel*>()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("VeyraControl\nVersion 1.0.0\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Record files: ") + QString::fromStdString(DataDirectory())));
    EXPECT_TRUE(text.contains(QStringLiteral("Settings: ") + QString::fromStdString(ConfigDirectory())));
    view.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  EXPECT_EQ(view.RunModal(), IDOK_RESULT);
}

}  // namespace
