// The Employee Manage and User Selection windows as real widgets over real
// record files and a simulated reader.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <functional>
#include <future>
#include <memory>

#include "platform/paths.h"
#include "platform/text_codec.h"
#include "qt/enrol/employee_manage_dlg_view.h"
#include "qt/enrol/enroll_dlg_view.h"
#include "qt/enrol/select_user_dlg_view.h"
#include "qt/qt_text.h"
#include "qt/report_ctrl_widget.h"
#include "qt/view_registry.h"
#include "reader-sim/reader_sim.h"
#include "support/language.h"
#include "support/picture_files.h"
#include "support/reader_record.h"
#include "support/recording_message_boxes.h"
#include "support/temp_home.h"

namespace {

using Texts = std::vector<std::u16string>;

constexpr uint16_t CMD_DELETE_USER_CODE = 0x203;

// Runs the event loop until `done` holds; false after the safety deadline.
bool ProcessUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  QTimer tick;  // wakes the loop so the condition is looked at again
  tick.start(20);
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Each test gets English texts, a record store opened in the data directory with device 1 named
// "Door", and recorded message boxes in place of real ones. Only tests that call StartBus get a
// bus and a reader. Members are built in declaration order, so connection is built last, after the
// serial, buffer and discovery objects it is given.
class EnrolViewsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The language is set before anything is built, so every text compared later is the English
    // one.
    ASSERT_TRUE(UseEnglish());
    ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
    // PutDevice is treated as succeeding when it returns a false or zero value, while Open and the
    // later store calls report success as 0 or STORE_OK.
    ASSERT_FALSE(store.PutDevice(1, ReaderRecord({.id = 1, .name = u"Door"})));
  }

  // The bus is only created here, so tests that never call StartBus run with bus null and reader
  // null. The reader gets id 1, the same id as the stored device "Door", and the bus is started
  // only after the reader has been added.
  void StartBus() {
    bus = std::make_unique<PtyBus>("COM1");
    ASSERT_TRUE(bus->Ok());
    reader = &bus->AddReader({.id = 1, .password = "1234"});
    ASSERT_TRUE(bus->Start());
  }

  template <typename T>
  T* Find(QWidget& view, const char* name) {
    T* widget = view.findChild<T*>(QString::fromLatin1(name));
    // A missing widget fails the test with its object name but is still returned as nullptr, so
    // the caller gets no further protection from this check.
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // Every field's label is its buddy, with an Alt key, and names it; the
  // window's Alt keys are all different.
  static void ExpectLabelled(QWidget& view,
                             std::initializer_list<std::pair<const char*, const char*>> fields) {
    // The keys are stored in lower case, so "&Name" on one label and "&name" on another count as
    // the same Alt key.
    QSet<QChar> keys;
    for (const auto& [objectName, text] : fields) {
      auto* field = view.findChild<QWidget*>(QString::fromLatin1(objectName));
      ASSERT_NE(field, nullptr) << objectName;
      EXPECT_EQ(field->accessibleName(), QString::fromUtf8(text)) << objectName;
      bool found = false;
      // Every label whose buddy is this field is checked, so a field with two buddy labels needs
      // both to pass, and both add their keys.
      for (auto* label : view.findChildren<QLabel*>()) {
        if (label->buddy() != field) continue;
        found = true;
        const QString shown = label->text();
        // Only the first '&' is taken as the mark. For "User &ID", mark is 5, the text without the
        // mark is "User ID", and the key is 'i'.
        const qsizetype mark = shown.indexOf(u'&');
        ASSERT_GE(mark, 0) << objectName;
        EXPECT_EQ(QString(shown).remove(mark, 1), QString::fromUtf8(text)) << objectName;
        EXPECT_FALSE(keys.contains(shown[mark + 1].toLower())) << objectName;
        keys.insert(shown[mark + 1].toLower());
      }
      EXPECT_TRUE(found) << objectName;
    }
  }

  // Declared first, so it is destroyed last and puts the language back after every other member
  // has gone.
  ScopedLanguageRestore restoreLanguage;
  ScopedTempHome home;
  RecordingMessageBoxes boxes;
  CRecordStore store;
  std::unique_ptr<PtyBus> bus;
  SimReader* reader = nullptr;
  CSerial serial;
  PacketBuffer buffer;
  SimReaderDiscovery noUsbReaders;
  // The connection is declared after serial, buffer and noUsbReaders because it is built from
  // them; moving it above them would hand it members that are not yet built.
  CCommunication connection{serial, buffer, noUsbReaders};
};

TEST_F(EnrolViewsTest, RegistryKnowsBothViews) {
  CEmployeeManageDlg manage(store, connection);
  uint32_t selected = 0;
  CSelectUserDlg select(store, selected);
  // Each created view is owned only by a temporary, so it lives just for the dynamic_cast check
  // and is destroyed at the end of the statement.
  EXPECT_NE(dynamic_cast<EmployeeManageDlgView*>(CreateDialogView(manage, nullptr).get()), nullptr);
  EXPECT_NE(dynamic_cast<SelectUserDlgView*>(CreateDialogView(select, nullptr).get()), nullptr);
}

TEST_F(EnrolViewsTest, EmployeeManageListsTheChosenDevicesUsersAndShowsAClickedOne) {
  // User 30 is added before user 4, yet row 0 later shows "4". That order is neither insertion
  // order nor string order, and it makes row 1 user 30.
  ASSERT_EQ(store.AddEnrollUser(1, 30), STORE_OK);
  ASSERT_EQ(store.AddEnrollUser(1, 4), STORE_OK);
  ASSERT_EQ(store.PutUserName(30, u"Ola"), STORE_OK);
  const std::vector<uint8_t> jpeg = EncodedImage(QuadrantImage(8, 6), "JPEG");
  ASSERT_EQ(store.PutUserPhoto(30, jpeg.data(), jpeg.size()), STORE_OK);
  CEmployeeManageDlg logic(store, connection);
  EmployeeManageDlgView view(logic, nullptr);
  view.Open();
  view.show();

  EXPECT_EQ(view.windowTitle(), QStringLiteral("Employee Manage"));
  ExpectLabelled(view, {{"name", "Name"}, {"userId", "User ID"}, {"device", "Device Name"}});
  EXPECT_FALSE(Find<QLineEdit>(view, "name")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(view, "userId")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>(view, "update")->isChecked());
  auto* device = Find<QComboBox>(view, "device");
  ASSERT_EQ(device->count(), 1);
  // No device is chosen when the window opens, so the list fills and the group is renamed only
  // after setCurrentIndex(0).
  EXPECT_EQ(device->currentIndex(), -1);

  device->setCurrentIndex(0);
  QStringList groups;
  for (auto* group : view.findChildren<QGroupBox*>()) groups << group->title();
  EXPECT_TRUE(groups.contains(QStringLiteral("User List in Door")));
  auto* list = Find<QtReportCtrlWidget>(view, "userList");
  ASSERT_EQ(list->model()->rowCount(), 2);
  EXPECT_EQ(list->model()->index(0, 1).data().toString(), QStringLiteral("4"));

  list->selectRow(1);
  EXPECT_EQ(Find<QLineEdit>(view, "userId")->text(), QStringLiteral("30"));
  EXPECT_EQ(Find<QLineEdit>(view, "name")->text(), QStringLiteral("Ola"));
  // The panel shows the stored photo.
  auto* photo = Find<QWidget>(view, "photo");
  ASSERT_NE(photo, nullptr);
  // The photo is a lossy JPEG, so the colour is checked against thresholds instead of an exact
  // red.
  const QColor topLeft = photo->grab().toImage().pixelColor(2, 2);  // the red quadrant
  EXPECT_GT(topLeft.red(), 200);
  EXPECT_LT(topLeft.green(), 60);
  // Enter starts nothing in this window.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // The key goes to the window itself. No message box and a still visible window show that Return
  // neither starts a default action nor closes the window.
  QApplication::sendEvent(&view, &enter);
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_TRUE(view.isVisible());
}

// While the delete runs every button that could start reader or store work
// is disabled (Delete All and Select User too) under a busy cursor.
TEST_F(EnrolViewsTest, DeleteDisablesTheWindowUntilTheReaderHasAnswered) {
  StartBus();
  ASSERT_EQ(store.AddEnrollUser(1, 6), STORE_OK);
  reader->AddUser(SimReader::MakeUser(6, 0, {0}));
  // The hook runs when the reader receives a command. For the delete it signals arrived, then
  // blocks until the test calls release.set_value(), which holds the window in its busy state.
  // Every other command passes through at once.
  std::promise<void> arrived, release;
  std::shared_future<void> released = release.get_future().share();
  reader->SetCommandHook([&](const SimCommand& command) {
    if (command.code != CMD_DELETE_USER_CODE) return;
    arrived.set_value();
    released.wait();
  });

  CEmployeeManageDlg logic(store, connection);
  EmployeeManageDlgView view(logic, nullptr);
  view.Open();
  Find<QComboBox>(view, "device")->setCurrentIndex(0);
  // Ticking row 0, the only user 6, gives Delete something to act on. The click then returns while
  // the reader is held inside the hook.
  logic.userList.SetCheck(0, true);
  Find<QPushButton>(view, "delete")->click();
  // The event loop is not run between the click and these checks. So whatever is disabled when the
  // reader already holds the command was disabled by the click itself, before the request was
  // sent.
  arrived.get_future().wait();
  for (const char* name : {"enroll", "selectUser", "delete", "deleteAll", "close"})
    EXPECT_FALSE(Find<QPushButton>(view, name)->isEnabled()) << name;
  EXPECT_FALSE(Find<QComboBox>(view, "device")->isEnabled());
  EXPECT_FALSE(Find<QtReportCtrlWidget>(view, "userList")->isEnabled());
  EXPECT_EQ(view.cursor().shape(), Qt::BusyCursor);

  release.set_value();
  auto* deleteAll = Find<QPushButton>(view, "deleteAll");
  // Delete All becoming enabled again marks the end of the delete, which happens only after the
  // held reader has answered.
  ASSERT_TRUE(ProcessUntil([&] { return deleteAll->isEnabled(); }));
  // The hook captures local promises by reference, so it is cleared before they go out of scope at
  // the end of the test.
  reader->SetCommandHook(nullptr);
  EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
  // The list is empty after the reader has answered, with no message box, so the deleted user left
  // the list.
  EXPECT_EQ(Find<QtReportCtrlWidget>(view, "userList")->model()->rowCount(), 0);
  EXPECT_TRUE(boxes.Texts().empty());
}

// Enroll connects on the worker, then opens the Enroll window over this one.
TEST_F(EnrolViewsTest, EnrollOpensTheEnrollWindowOnceTheReaderIsConnected) {
  StartBus();
  ASSERT_EQ(store.PutUserName(6, u"Ida"), STORE_OK);
  ASSERT_EQ(store.AddEnrollUser(1, 6), STORE_OK);
  CEmployeeManageDlg logic(store, connection);
  EmployeeManageDlgView view(logic, nullptr);
  view.Open();
  view.show();
  Find<QComboBox>(view, "device")->setCurrentIndex(0);
  // Row 0 is user 6, "Ida", so user 6 is the one the Enroll window opens for.
  Find<QtReportCtrlWidget>(view, "userList")->selectRow(0);

  bool enrollOpened = false;
  // Polling from a timer finds the Enroll window whether it becomes modal inside click() or later
  // from the event loop.
  QTimer closer;  // closes the Enroll window as soon as it is up
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* enroll = dynamic_cast<EnrollDlgView*>(QApplication::activeModalWidget())) {
      enrollOpened = true;
      enroll->close();
    }
  });
  closer.start(10);
  Find<QPushButton>(view, "enroll")->click();
  // Both conditions are needed: the Enroll window must have been seen and then closed, and no
  // modal window may be left.
  ASSERT_TRUE(ProcessUntil([&] { return enrollOpened && QApplication::activeModalWidget() == nullptr; }));
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_TRUE(Find<QPushButton>(view, "enroll")->isEnabled());
}

TEST_F(EnrolViewsTest, SelectUserSearchesWhatIsTypedAndEnterSelects) {
  for (const auto& [id, name] :
       std::vector<std::pair<uint32_t, std::u16string>>{{1, u"Jan"}, {2, u"Hannah"}, {3, u"Anna"}}) {
    ASSERT_EQ(store.PutUserName(id, name), STORE_OK);
  }
  uint32_t selected = 0;
  CSelectUserDlg logic(store, selected);
  SelectUserDlgView view(logic, nullptr);
  view.Open();
  view.show();

  EXPECT_EQ(view.windowTitle(), QStringLiteral("User Selection Dialog"));
  ExpectLabelled(view, {{"name", "Name"},
                        {"userId", "User ID"},
                        {"from", "From"},
                        {"to", "To"},
                        {"nameCondition", "User Name"}});
  // The default range runs from 1 to 4294967295, the largest uint32_t value, so every stored user
  // shows up before any search.
  EXPECT_EQ(Find<QLineEdit>(view, "from")->text(), QStringLiteral("1"));
  EXPECT_EQ(Find<QLineEdit>(view, "to")->text(), QStringLiteral("4294967295"));
  auto* list = Find<QtReportCtrlWidget>(view, "userList");
  EXPECT_EQ(list->model()->rowCount(), 3);

  // The counts expected here fit a case-sensitive substring match: "an" is in "Jan" and "Hannah",
  // while "Anna" only has "An". Row 1 is then Hannah, id 2.
  Find<QLineEdit>(view, "nameCondition")->setText(QStringLiteral("an"));
  Find<QPushButton>(view, "search")->click();
  ASSERT_EQ(list->model()->rowCount(), 2);
  // A "To" value that is not a number gives exactly one message box, and the two rows from the
  // previous search stay in place.
  Find<QLineEdit>(view, "to")->setText(QStringLiteral("x"));
  Find<QPushButton>(view, "search")->click();
  EXPECT_EQ(boxes.Texts(), (Texts{u"Please Input Correct User ID!"}));
  EXPECT_EQ(list->model()->rowCount(), 2);

  list->selectRow(1);
  EXPECT_EQ(Find<QLineEdit>(view, "name")->text(), QStringLiteral("Hannah"));
  // Because Select is the default button, Return sent to the window presses it, which writes 2
  // into selected and ends with IDOK_RESULT.
  EXPECT_TRUE(Find<QPushButton>(view, "select")->isDefault());
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&view, &enter);
  EXPECT_EQ(selected, 2u);
  EXPECT_EQ(view.result(), IDOK_RESULT);
}

TEST_F(EnrolViewsTest, SelectUserDoubleClickSelectsAndCancelLeavesTheOwnerAlone) {
  ASSERT_EQ(store.PutUserName(5, u"Eva"), STORE_OK);
  // Each pass builds a new dialog and view with selected reset to 0. Cancel must leave 0 even
  // though a row is chosen, and a double click must write Eva's id 5.
  for (bool doubleClick : {false, true}) {
    uint32_t selected = 0;
    CSelectUserDlg logic(store, selected);
    SelectUserDlgView view(logic, nullptr);
    view.Open();
    view.show();
    auto* list = Find<QtReportCtrlWidget>(view, "userList");
    list->selectRow(0);
    // The doubleClicked signal is emitted directly on column 1 of row 0, with no mouse events made
    // up for it.
    if (doubleClick)
      emit list->doubleClicked(list->model()->index(0, 1));
    else
      Find<QPushButton>(view, "cancel")->click();
    EXPECT_EQ(selected, doubleClick ? 5u : 0u);
    EXPECT_EQ(view.result(), doubleClick ? IDOK_RESULT : IDCANCEL_RESULT);
  }
}

}  // namespace
