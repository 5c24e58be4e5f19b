// The windows of Device Manage and the device password and name dialogs, as
// real widgets over real record files and a simulated reader.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <cstring>
#include <functional>
#include <future>
#include <memory>

#include "platform/paths.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "qt/devices/device_manage_dlg_view.h"
#include "qt/devices/input_dev_name_dlg_view.h"
#include "qt/devices/verify_dev_pass_dlg_view.h"
#include "qt/qt_text.h"
#include "qt/report_ctrl_widget.h"
#include "qt/view_registry.h"
#include "reader-sim/reader_sim.h"
#include "support/language.h"
#include "support/qt_process_until.h"
#include "support/recording_message_boxes.h"
#include "support/temp_home.h"
#include "ui/devices/device_texts.h"

namespace {

using Texts = std::vector<std::u16string>;

// Every entry of a list box in order, for comparison with an expected QStringList.
QStringList Items(const QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

// The zero-delay timer fires once RunModal's loop is running, so the steps act on the live dialog;
// if they leave it open, done(-1) ends the loop so the test cannot hang. Returns whatever RunModal
// returns.
int RunModalWith(QtDialogView& view, const std::function<void()>& steps) {
  QTimer::singleShot(0, &view, [&] {
    steps();
    if (view.isVisible()) view.done(-1);
  });
  return view.RunModal();
}

// Fixture over an English record store in a temporary home; only the tests that call StartBus get
// a simulated reader.
class DeviceViewsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseEnglish());
    ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
  }

  // Starts a PtyBus named COM1 with one simulated reader that answers as the given id and has
  // password 1234; the reader is kept so tests can script it.
  void StartBus(uint8_t id) {
    bus = std::make_unique<PtyBus>("COM1");
    ASSERT_TRUE(bus->Ok());
    SimReaderConfig config;
    config.id = id;
    config.password = "1234";
    reader = &bus->AddReader(config);
    ASSERT_TRUE(bus->Start());
  }

  // Stores a device record for the given id on COM1 with password 1234, baud code 5 and detection
  // threshold 2; the assertion expects PutDevice to return zero.
  void Register(const std::u16string& name, uint8_t id) {
    DeviceRecord record{};
    SetNameField(record.name, name);
    record.deviceInfo.deviceId = id;
    record.linkMode = LINK_SERIAL;
    record.comPort = 1;  // COM1
    record.deviceInfo.baudCode = 5;
    record.deviceInfo.fingerTimeout = 10;
    record.detectThreshold = 2;
    std::memcpy(record.password, "1234", 4);
    ASSERT_FALSE(store.PutDevice(id, record));
  }

  template <typename T>
  T* Find(QWidget& view, const char* name) {
    T* widget = view.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  ScopedLanguageRestore restoreLanguage;
  ScopedTempHome home;
  RecordingMessageBoxes boxes;
  CRecordStore store;
  std::unique_ptr<PtyBus> bus;
  SimReader* reader = nullptr;
  // serial, buffer and noUsbReaders are declared before connection, which is built from them, so
  // they exist before it and are destroyed after it.
  CSerial serial;
  PacketBuffer buffer;
  // Discovery that reports no USB readers to the connection.
  SimReaderDiscovery noUsbReaders;
  CCommunication connection{serial, buffer, noUsbReaders};
};

// The registry picks the matching view class for each of the three dialog logics.
TEST_F(DeviceViewsTest, RegistryKnowsTheDeviceViews) {
  CDeviceManageDlg manage(store, connection);
  uint8_t password[DEVICE_PASSWORD_SIZE] = {};
  CVerifyDevPassDlg verify(connection, password);
  std::u16string name;
  CInputDevNameDlg input(store, 1, name);
  EXPECT_NE(dynamic_cast<DeviceManageDlgView*>(CreateDialogView(manage, nullptr).get()), nullptr);
  EXPECT_NE(dynamic_cast<VerifyDevPassDlgView*>(CreateDialogView(verify, nullptr).get()), nullptr);
  EXPECT_NE(dynamic_cast<InputDevNameDlgView*>(CreateDialogView(input, nullptr).get()), nullptr);
}

TEST_F(DeviceViewsTest, DeviceManageShowsItsFourPanelsAndTheSliderValue) {
  Register(u"Door", 5);
  CDeviceManageDlg logic(store, connection);
  DeviceManageDlgView view(logic, nullptr);
  view.Open();
  view.show();

  // Group titles are compared in child order, including the trailing space in the operation mode
  // title.
  EXPECT_EQ(view.windowTitle(), QStringLiteral("Device Manage"));
  QStringList groups;
  for (auto* group : view.findChildren<QGroupBox*>()) groups << group->title();
  EXPECT_EQ(groups, (QStringList{"Device List", "Communication Information", "Operation Mode ",
                                 "Device Information"}));
  auto* list = Find<QtReportCtrlWidget>(view, "deviceList");
  ASSERT_EQ(list->model()->rowCount(), 1);
  EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("Door"));
  EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
            QStringLiteral("Device Name"));
  EXPECT_EQ(Items(Find<QComboBox>(view, "linkMode")), (QStringList{"RS232/RS485", "USB"}));
  EXPECT_EQ(Items(Find<QComboBox>(view, "newBaudRate")),
            (QStringList{"9600", "19200", "38400", "57600", "115200"}));
  EXPECT_EQ(Items(Find<QComboBox>(view, "comPort")).size(), 8);
  EXPECT_EQ(Items(Find<QComboBox>(view, "identifyMode")), (QStringList{"Card or FP", "Card and FP"}));
  // No baud rate is selected until a device row is shown.
  EXPECT_EQ(Find<QComboBox>(view, "baudRate")->currentIndex(), -1);
  EXPECT_EQ(Find<QLineEdit>(view, "alarmTime")->text(), QStringLiteral("0"));
  EXPECT_EQ(Find<QLineEdit>(view, "password")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Find<QLineEdit>(view, "deviceName")->maxLength(), 64);
  EXPECT_TRUE(Find<QLineEdit>(view, "firmware")->isReadOnly());
  EXPECT_EQ(Find<QPushButton>(view, "autoBrightness")->text(), QStringLiteral("Auto Brightness Adjust"));
  EXPECT_TRUE(Find<QPushButton>(view, "enterIsp")->isHidden());

  // The securityNumber label follows the slider at once, within its 1 to 5 range.
  auto* slider = Find<QSlider>(view, "securityLevel");
  auto* number = Find<QLabel>(view, "securityNumber");
  EXPECT_EQ(slider->minimum(), 1);
  EXPECT_EQ(slider->maximum(), 5);
  EXPECT_EQ(number->text(), QStringLiteral("1"));
  slider->setValue(4);
  EXPECT_EQ(number->text(), QStringLiteral("4"));

  // Selecting the row shows the record; Enter does nothing.
  list->selectRow(0);
  EXPECT_EQ(Find<QLineEdit>(view, "deviceName")->text(), QStringLiteral("Door"));
  EXPECT_EQ(Find<QLineEdit>(view, "deviceId")->text(), QStringLiteral("5"));
  // Baud code 5 selects list index 4, and the stored detection threshold of 2 moves the slider and
  // its label.
  EXPECT_EQ(Find<QComboBox>(view, "baudRate")->currentIndex(), 4);
  EXPECT_EQ(Find<QLineEdit>(view, "password")->text(), QStringLiteral("1234"));
  EXPECT_EQ(number->text(), QStringLiteral("2"));
  // sendEvent delivers the Return key synchronously, so the checks right after it see its whole
  // effect.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&view, &enter);
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_TRUE(view.isVisible());
}

TEST_F(DeviceViewsTest, TypedFormIsRegisteredByAddAndAlarmTimeTakesOnlyIntegers) {
  CDeviceManageDlg logic(store, connection);
  DeviceManageDlgView view(logic, nullptr);
  view.Open();

  Find<QLineEdit>(view, "deviceName")->setText(QStringLiteral("Gate"));
  Find<QLineEdit>(view, "deviceId")->setText(QStringLiteral("8"));
  Find<QComboBox>(view, "linkMode")->setCurrentIndex(0);
  Find<QComboBox>(view, "comPort")->setCurrentIndex(2);
  Find<QComboBox>(view, "baudRate")->setCurrentIndex(4);
  Find<QComboBox>(view, "newBaudRate")->setCurrentIndex(3);
  Find<QLineEdit>(view, "password")->setText(QStringLiteral("pw"));
  Find<QLineEdit>(view, "confirmPassword")->setText(QStringLiteral("pw"));
  Find<QComboBox>(view, "wiegandMode")->setCurrentIndex(1);
  Find<QComboBox>(view, "identifyMode")->setCurrentIndex(1);
  Find<QLineEdit>(view, "fpTimeOut")->setText(QStringLiteral("20"));
  Find<QLineEdit>(view, "standbyTime")->setText(QStringLiteral("0"));
  Find<QLineEdit>(view, "lockDelay")->setText(QStringLiteral("9"));
  Find<QComboBox>(view, "indicator")->setCurrentIndex(0);
  Find<QSlider>(view, "securityLevel")->setValue(5);

  // A non-integer alarm time makes Add show IDS_ENTER_INTEGER, reset the field to 0 and store
  // nothing.
  Find<QLineEdit>(view, "alarmTime")->setText(QStringLiteral("2.5"));
  Find<QPushButton>(view, "add")->click();
  EXPECT_EQ(boxes.Texts(), Texts{LoadResString(IDS_ENTER_INTEGER)});
  EXPECT_EQ(Find<QLineEdit>(view, "alarmTime")->text(), QStringLiteral("0"));
  EXPECT_FALSE(store.DeviceExists(8));

  boxes.Clear();
  Find<QLineEdit>(view, "alarmTime")->setText(QStringLiteral("7"));
  Find<QPushButton>(view, "add")->click();
  EXPECT_TRUE(boxes.Texts().empty());
  DeviceRecord stored{};
  ASSERT_EQ(store.GetDevice(8, &stored), STORE_OK);
  EXPECT_EQ(NameFieldText(stored.name), u"Gate");
  // The stored port and baud code are one above the comPort and newBaudRate list indexes (2 gives
  // 3, 3 gives 4), and the slider value 5 becomes detectThreshold.
  EXPECT_EQ(stored.comPort, 3);
  EXPECT_EQ(stored.deviceInfo.baudCode, 4);
  EXPECT_EQ(stored.deviceInfo.alarmTime, 7);
  EXPECT_EQ(stored.deviceInfo.identifyMode, 1);
  EXPECT_EQ(stored.detectThreshold, 5);
  EXPECT_EQ(Find<QtReportCtrlWidget>(view, "deviceList")->model()->rowCount(), 1);
}

TEST_F(DeviceViewsTest, GetInformationDisablesTheControlsUntilTheReaderHasAnswered) {
  StartBus(5);
  CDeviceManageDlg logic(store, connection);
  DeviceManageDlgView view(logic, nullptr);
  view.Open();
  Find<QComboBox>(view, "linkMode")->setCurrentIndex(0);
  Find<QComboBox>(view, "comPort")->setCurrentIndex(0);
  Find<QComboBox>(view, "baudRate")->setCurrentIndex(4);
  Find<QLineEdit>(view, "password")->setText(QStringLiteral("1234"));
  auto* add = Find<QPushButton>(view, "add");

  // The answer is set before the click because the question comes up while Get Information runs.
  boxes.Answer(ID_NO);  // only one reader on the line
  Find<QPushButton>(view, "getInformation")->click();
  // Right after the click the request is still running, so the busy cursor and the disabled
  // controls are checked before any events are processed.
  EXPECT_EQ(view.cursor().shape(), Qt::BusyCursor);
  EXPECT_FALSE(add->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(view, "deviceInit")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(view, "autoBrightness")->isEnabled());
  EXPECT_FALSE(Find<QtReportCtrlWidget>(view, "deviceList")->isEnabled());
  EXPECT_FALSE(Find<QSlider>(view, "securityLevel")->isEnabled());
  // ProcessUntil runs the event loop until Add is enabled again, which marks the end of the
  // request.
  ASSERT_TRUE(ProcessUntil([&] { return add->isEnabled(); }));
  EXPECT_NE(view.cursor().shape(), Qt::BusyCursor);
  // Both boxes appear in this order; the form takes the id and firmware from the reader, and the
  // password field is cleared.
  EXPECT_EQ(boxes.Texts(), (Texts{LoadResString(IDS_ONE_DEVICE_ONLY), LoadResString(IDS_GET_INFO_DONE)}));
  EXPECT_EQ(Find<QLineEdit>(view, "deviceId")->text(), QStringLiteral("5"));
  EXPECT_EQ(Find<QLineEdit>(view, "firmware")->text(), QStringLiteral("1.2.3.4"));
  EXPECT_EQ(Find<QLineEdit>(view, "password")->text(), QString());
}

TEST_F(DeviceViewsTest, EscapeWhileTheReaderIsSilentClosesAtOnceAndDropsTheResult) {
  StartBus(5);
  Register(u"Door", 5);
  // The stored record is copied beforehand so that its bytes can be compared after the run.
  const DeviceRecord before = [&] {
    DeviceRecord record{};
    store.GetDevice(5, &record);
    return record;
  }();
  reader->Script(CMD_GET_DEVICE_INFO, 2, Fault::Silent());
  std::promise<void> workerInside;
  // calls counts the device-info commands the reader receives; the promise is set on the second,
  // the one scripted to go unanswered, so Escape arrives while the worker waits on that read.
  reader->SetCommandHook([&, calls = 0](const SimCommand& command) mutable {
    if (command.code == CMD_GET_DEVICE_INFO && ++calls == 2) workerInside.set_value();
  });

  auto logic = std::make_unique<CDeviceManageDlg>(store, connection);
  auto view = std::make_unique<DeviceManageDlgView>(*logic, nullptr);
  int result = RunModalWith(*view, [&] {
    Find<QtReportCtrlWidget>(*view, "deviceList")->selectRow(0);
    Find<QPushButton>(*view, "getInformation")->click();
    // Waits up to ten seconds for the worker to reach the reader; the steps run on the GUI thread,
    // which stays blocked meanwhile.
    ASSERT_EQ(workerInside.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &escape);
  });
  // Escape closes the dialog as cancelled at once, without waiting for the read.
  EXPECT_EQ(result, IDCANCEL_RESULT);
  // The view goes first, then the bus, then the logic; processEvents then delivers anything still
  // queued, after which no box may appear and the stored record must be unchanged byte for byte.
  view.reset();
  bus.reset();  // the silent read ends with the line
  logic.reset();
  QApplication::processEvents();
  EXPECT_TRUE(boxes.Texts().empty());
  DeviceRecord after{};
  ASSERT_EQ(store.GetDevice(5, &after), STORE_OK);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

// At its smallest the window still shows every label whole, in both
// languages; its size and position are kept for the next time it opens.
TEST_F(DeviceViewsTest, DeviceManageFitsItsLabelsAndComesBackWhereItWasLeft) {
  // A second restore on top of the fixture's, since each pass of the loop switches language.
  ScopedLanguageRestore restore;
  for (bool german : {false, true}) {
    SCOPED_TRACE(german ? "German" : "English");
    ASSERT_TRUE(german ? UseGerman() : UseEnglish());
    CDeviceManageDlg logic(store, connection);
    DeviceManageDlgView view(logic, nullptr);
    view.Open();
    view.show();
    // Asking for 1 × 1 leaves the window at its minimum size, where every visible label and button
    // must still get at least its size hint.
    view.resize(1, 1);
    QApplication::processEvents();
    EXPECT_GE(view.width(), view.minimumSizeHint().width());
    for (QLabel* label : view.findChildren<QLabel*>()) {
      if (!label->isVisible()) continue;
      EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
      EXPECT_GE(label->height(), label->sizeHint().height()) << label->text().toStdString();
    }
    for (QPushButton* button : view.findChildren<QPushButton*>()) {
      if (!button->isVisible()) continue;
      EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    }
    // The geometry set in the last pass, German, is the one the window opened below must take
    // back.
    view.setGeometry(30, 40, view.minimumSizeHint().width() + 100, view.minimumSizeHint().height() + 50);
  }
  CDeviceManageDlg logic(store, connection);
  DeviceManageDlgView view(logic, nullptr);
  view.Open();
  EXPECT_EQ(view.width(), view.minimumSizeHint().width() + 100);
}

TEST_F(DeviceViewsTest, PasswordDialogRetriesUntilTheReaderAcceptsThePassword) {
  StartBus(3);
  // The dialog uses a connection that is already open, so the link is opened first.
  ASSERT_EQ(connection.OpenLink(LINK_SERIAL, 0, 4, 3, false), LINK_OPEN);
  uint8_t accepted[DEVICE_PASSWORD_SIZE] = {};
  CVerifyDevPassDlg logic(connection, accepted);
  VerifyDevPassDlgView view(logic, nullptr);
  int result = RunModalWith(view, [&] {
    auto* edit = Find<QLineEdit>(view, "password");
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Verify Device Password Dialog"));
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Find<QLineEdit>(view, "deviceId")->isHidden());
    auto* ok = Find<QPushButton>(view, "ok");
    // A wrong password comes first: it gives one message box, the window stays open, and Ok is
    // enabled again for another try.
    edit->setText(QStringLiteral("4321"));
    ok->click();
    // The reader is asked on the worker: the window waits, live and busy.
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(view.cursor().shape(), Qt::BusyCursor);
    ASSERT_TRUE(ProcessUntil([&] { return ok->isEnabled(); }));
    EXPECT_TRUE(view.isVisible());
    edit->setText(QStringLiteral("1234"));
    ok->click();
    // The right password closes the dialog with IDOK_RESULT and leaves it in accepted, padded with
    // zeros.
    ASSERT_TRUE(ProcessUntil([&] { return !view.isVisible(); }));
  });
  EXPECT_EQ(result, IDOK_RESULT);
  EXPECT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(std::memcmp(accepted, "1234\0\0\0\0\0\0\0\0\0\0", sizeof accepted), 0);
}

TEST_F(DeviceViewsTest, NameDialogShowsTheIdAndTakesANewName) {
  Register(u"Door", 5);
  std::u16string newName;
  // The dialog shows id 42 read-only and writes the typed name to newName on Ok.
  CInputDevNameDlg logic(store, 42, newName);
  InputDevNameDlgView view(logic, nullptr);
  int result = RunModalWith(view, [&] {
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Device Name Input Dialog"));
    EXPECT_EQ(Find<QLineEdit>(view, "deviceId")->text(), QStringLiteral("42"));
    EXPECT_TRUE(Find<QLineEdit>(view, "deviceId")->isReadOnly());
    // Ok with an empty name only shows a prompt; "DOOR" is then accepted, although "Door" is
    // already registered under id 5.
    Find<QPushButton>(view, "ok")->click();
    EXPECT_EQ(boxes.Texts(), Texts{u"Please Input Device Name"});
    Find<QLineEdit>(view, "name")->setText(QStringLiteral("DOOR"));
    Find<QPushButton>(view, "ok")->click();
  });
  EXPECT_EQ(result, IDOK_RESULT);
  EXPECT_EQ(newName, u"DOOR");
}

}  // namespace
