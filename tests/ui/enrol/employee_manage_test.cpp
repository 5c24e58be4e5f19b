// Employee Manage against real record files and a simulated reader on a pty.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/text_codec.h"
#include "protocol/reader_types.h"
#include "reader-sim/reader_sim.h"
#include "support/language.h"
#include "support/picture_files.h"
#include "support/reader_record.h"
#include "support/recording_message_boxes.h"
#include "support/temp_home.h"
#include "support/test_dialog_host.h"
#include "ui/enrol/employee_manage_dlg.h"
#include "ui/enrol/enroll_dlg.h"
#include "ui/enrol/enrolled_users.h"
#include "ui/enrol/select_user_dlg.h"
#include "ui/window_messages.h"

namespace {

using Texts = std::vector<std::u16string>;
using Row = std::vector<std::u16string>;

class EmployeeManageTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseEnglish());
    ASSERT_EQ(store.Open(FromUtf8(RecordFolder())), 0);
    ASSERT_FALSE(store.PutDevice(1, ReaderRecord({.id = 1, .name = u"Door"})));
    ASSERT_FALSE(store.PutDevice(2, ReaderRecord({.id = 2, .name = u"Gate"})));
    bus = std::make_unique<PtyBus>("COM1");
    ASSERT_TRUE(bus->Ok());
    reader = &bus->AddReader({.id = 1, .password = "1234"});
    ASSERT_TRUE(bus->Start());
  }

  // Where the record files go; ends with '/'.
  virtual std::string RecordFolder() { return DataDirectory(); }

  void Enrol(uint8_t device, uint32_t user, uint32_t card = 0) {
    ASSERT_EQ(store.AddEnrollUser(device, user), STORE_OK);
    if (card != 0) {
      ASSERT_EQ(store.SetEnrollCard(device, user, card), STORE_OK);
    }
  }
  // Enrolled on reader and PC, named in the directory.
  void EnrolBoth(uint32_t user, const std::u16string& name) {
    Enrol(1, user);
    reader->AddUser(SimReader::MakeUser(user, 0xA10000 + user, {0}));
    if (!name.empty()) {
      ASSERT_EQ(store.PutUserName(user, name), STORE_OK);
    }
  }

  void OpenOn(const std::u16string& device) {
    host.Open();
    dialog.deviceSelection = -1;
    for (size_t i = 0; i < dialog.deviceNames.size(); ++i)
      if (dialog.deviceNames[i] == device) dialog.deviceSelection = static_cast<int>(i);
    dialog.OnDeviceSelectionChanged();
  }

  std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (int row = 0; row < dialog.userList.GetItemCount(); ++row) {
      Row texts;
      for (int column = 0; column < dialog.userList.GetColumnCount(); ++column)
        texts.push_back(dialog.userList.GetItemText(row, column));
      rows.push_back(texts);
    }
    return rows;
  }
  Texts UserIds() {
    Texts ids;
    for (const Row& row : Rows()) ids.push_back(row[ENROLLED_COL_USER_ID]);
    return ids;
  }
  void Tick(const std::u16string& userId) {
    for (int row = 0; row < dialog.userList.GetItemCount(); ++row)
      if (dialog.userList.GetItemText(row, ENROLLED_COL_USER_ID) == userId)
        dialog.userList.SetCheck(row, true);
  }
  bool OnPc(uint32_t user, uint8_t device = 1) {
    EnrollHeader header{};
    return store.GetEnrollHeader(device, user, header) == STORE_OK;
  }
  bool OnReader(uint32_t user) { return reader->User(user).has_value(); }

  bool FinishWork() { return host.PumpUntilMessage(WM_USER_WORK_DONE); }

  ScopedLanguageRestore restoreLanguage;
  ScopedTempHome home;
  RecordingMessageBoxes linkBoxes;  // boxes of the link layer (ConnectDevice)
  CRecordStore store;
  std::unique_ptr<PtyBus> bus;
  SimReader* reader = nullptr;
  CSerial serial;
  PacketBuffer buffer;
  SimReaderDiscovery usbReaders;
  CCommunication connection{serial, buffer, usbReaders};
  CEmployeeManageDlg dialog{store, connection};
  TestDialogHost host{dialog};
};

TEST_F(EmployeeManageTest, OpensWithTheRegisteredNamesAndNoDevice) {
  host.Open();
  EXPECT_EQ(dialog.texts.caption, u"Employee Manage");
  EXPECT_EQ(dialog.texts.userListGroup, u"User List");
  EXPECT_EQ(dialog.deviceNames, (Texts{u"Door", u"Gate"}));
  EXPECT_EQ(dialog.deviceSelection, -1);
  EXPECT_EQ(dialog.currentDeviceId, 0);
  EXPECT_EQ(dialog.userList.GetItemCount(), 0);
  EXPECT_EQ(dialog.userList.GetColumnCount(), 6);
  EXPECT_FALSE(dialog.updateChecked);
  EXPECT_TRUE(dialog.controlsEnabled);
}

// Ids 10, 2, 300 are listed 2, 10, 300 and numbered 1, 2, 3; a user missing
// from the directory has an empty name; a card id above 2^31 reads unsigned;
// another reader's users stay out.
TEST_F(EmployeeManageTest, ChoosingADeviceListsItsUsersSortedAndNumbered) {
  Enrol(1, 10, 0xFFFFFFF0u);
  Enrol(1, 2);
  Enrol(1, 300, 77);
  Enrol(2, 5);
  ASSERT_EQ(store.PutUserName(2, u"Ann"), STORE_OK);
  ASSERT_EQ(store.PutUserName(300, u"Bo"), STORE_OK);
  OpenOn(u"Door");

  EXPECT_EQ(dialog.currentDeviceId, 1);
  EXPECT_EQ(dialog.texts.userListGroup, u"User List in Door");
  EXPECT_EQ(Rows(), (std::vector<Row>{{u"1", u"2", u"Ann", u"", u"Nonexist", u"Nonexist"},
                                      {u"2", u"10", u"", u"4294967280", u"Nonexist", u"Nonexist"},
                                      {u"3", u"300", u"Bo", u"77", u"Nonexist", u"Nonexist"}}));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(EmployeeManageTest, LosingTheComboSelectionForgetsTheDevice) {
  OpenOn(u"Gate");
  ASSERT_EQ(dialog.currentDeviceId, 2);
  dialog.deviceSelection = -1;
  dialog.OnDeviceSelectionChanged();
  EXPECT_EQ(dialog.currentDeviceId, 0);
  EXPECT_EQ(host.Texts(), (Texts{u"Please Select Device"}));
}

TEST_F(EmployeeManageTest, ClickingARowShowsItsUserInTheFields) {
  Enrol(1, 7);
  Enrol(1, 8);
  ASSERT_EQ(store.PutUserName(8, u"Eve"), STORE_OK);
  OpenOn(u"Door");
  dialog.userList.SetSelected(1, true);
  EXPECT_EQ(dialog.userIdText, u"8");
  EXPECT_EQ(dialog.nameText, u"Eve");
  // Ticking a box selects that row only, and shows it.
  dialog.userList.SetCheck(0, true);
  dialog.userList.OnCheckToggledByClick(0);
  EXPECT_EQ(dialog.userIdText, u"7");
  EXPECT_EQ(dialog.nameText, u"");
}

// Clicked in turn: each row's photo replaces the last; a user without a
// photo clears the panel; a user missing from the directory leaves it as it
// was; stored bytes that are no picture draw as nothing and harm nothing.
TEST_F(EmployeeManageTest, ClickingARowShowsItsPhoto) {
  const std::vector<uint8_t> jpeg = EncodedImage(QuadrantImage(8, 6), "JPEG");
  const std::vector<uint8_t> garbage(300, 0x5A);
  for (uint32_t user : {1u, 2u, 3u, 4u}) Enrol(1, user);
  ASSERT_EQ(store.PutUserName(1, u"Photo"), STORE_OK);
  ASSERT_EQ(store.PutUserPhoto(1, jpeg.data(), jpeg.size()), STORE_OK);
  ASSERT_EQ(store.PutUserName(2, u"None"), STORE_OK);
  ASSERT_EQ(store.PutUserName(4, u"Junk"), STORE_OK);
  ASSERT_EQ(store.PutUserPhoto(4, garbage.data(), garbage.size()), STORE_OK);
  OpenOn(u"Door");
  EXPECT_FALSE(dialog.photo.HasPicture());
  struct Step {
    int row;
    bool hasPicture, decoded;
  };
  for (const Step& step : std::vector<Step>{{0, true, true},      // user 1
                                            {2, true, true},      // user 3: no record, panel kept
                                            {1, false, false},    // user 2: no photo
                                            {0, true, true},      // user 1 again
                                            {3, true, false}}) {  // user 4: not a picture
    dialog.userList.DeselectAll();
    dialog.userList.SetSelected(step.row, true);
    EXPECT_EQ(dialog.photo.HasPicture(), step.hasPicture) << step.row;
    if (step.hasPicture) {
      EXPECT_EQ(!dialog.photo.Picture().Empty(), step.decoded) << step.row;
    }
  }
}

// The checks before an enrolment, in the order the operator meets them.
TEST_F(EmployeeManageTest, EnrollRefusesWithoutANameOrAUsableId) {
  host.Open();
  dialog.OnEnroll();
  EXPECT_EQ(host.Texts(), (Texts{u"Please Input Name."}));

  struct Case {
    std::u16string name, id;
    Texts shown;
  };
  for (const Case& c : std::vector<Case>{{u"Ann", u"", {u"Please Input Correct User ID!"}},
                                         {u"Ann", u"x1", {u"Please Input Correct User ID!"}},
                                         {u"Ann", u"0", {u"Please Input Correct User ID!"}},
                                         {u"", u"5", {u"Please Input Name."}}}) {
    host.messages.clear();
    dialog.nameText = c.name;
    dialog.userIdText = c.id;
    dialog.OnEnroll();
    EXPECT_EQ(host.Texts(), c.shown) << ToUtf8(c.name) << "/" << ToUtf8(c.id);
  }
  EXPECT_TRUE(host.children.empty());
  EXPECT_FALSE(dialog.WorkerRunning());
}

// The connect runs on the worker; the Enroll dialog opens when it succeeds
// and the list is rebuilt only when an enrolment ended in it.
TEST_F(EmployeeManageTest, EnrollConnectsThenRunsTheEnrollDialogAndRebuildsWhenAsked) {
  ASSERT_EQ(store.PutUserName(4, u"Dan"), STORE_OK);
  OpenOn(u"Door");
  for (bool enrolmentEnded : {false, true}) {
    SCOPED_TRACE(enrolmentEnded);
    host.children.clear();
    // Stored behind the dialog's back, so only a rebuild shows it.
    Enrol(1, enrolmentEnded ? 4 : 3);
    host.childHandler = [&](CDialog& child) {
      EXPECT_NE(dynamic_cast<CEnrollDlg*>(&child), nullptr);
      if (enrolmentEnded) dialog.listChanged = true;
      return IDCANCEL_RESULT;
    };
    dialog.nameText = u"Dan";
    dialog.userIdText = u"4";
    dialog.OnEnroll();
    EXPECT_TRUE(dialog.WorkerRunning());
    EXPECT_FALSE(dialog.controlsEnabled);
    ASSERT_TRUE(FinishWork());
    EXPECT_EQ(host.children.size(), 1u);
    EXPECT_TRUE(dialog.controlsEnabled);
    EXPECT_EQ(UserIds(), enrolmentEnded ? (Texts{u"3", u"4"}) : Texts{});
  }
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(linkBoxes.Messages().empty());  // the connect is silent
}

// The whole road with the real Enroll dialog: a card enrolled with "Update"
// ticked, Escape pressed before the Enroll window saw the end; the owner's
// list still shows the card, and every EnrollCard carried the update flag.
TEST_F(EmployeeManageTest, ACardEnrolledThroughTheEnrollDialogShowsInTheList) {
  ASSERT_EQ(store.PutUserName(4, u"Dan"), STORE_OK);
  reader->SetAutoPresence(0);
  reader->StageCard(0xF0000001);
  std::promise<void> modeRestored;  // the worker's last command: operation mode back to 1
  reader->SetCommandHook([&, calls = 0](const SimCommand& command) mutable {
    if (command.code == CMD_SET_DEVICE_INFO && ++calls == 2) modeRestored.set_value();
  });
  OpenOn(u"Door");
  dialog.nameText = u"Dan";
  dialog.userIdText = u"4";
  dialog.updateChecked = true;
  host.childHandler = [&](CDialog& child) {
    auto& enroll = dynamic_cast<CEnrollDlg&>(child);
    TestDialogHost enrollHost(child);
    enrollHost.Open();
    enroll.OnEnrollButton(ENROLL_BUTTON_CARD);
    modeRestored.get_future().wait();
    enroll.OnCancel();
    enroll.OnDestroy();
    return enrollHost.endResult;
  };
  dialog.OnEnroll();
  ASSERT_TRUE(FinishWork());
  reader->SetCommandHook(nullptr);
  EXPECT_EQ(Rows(), (std::vector<Row>{{u"1", u"4", u"Dan", u"4026531841", u"Nonexist", u"Nonexist"}}));
  int enrolCommands = 0;
  for (const SimCommand& command : reader->CommandLog()) {
    if (command.code != CMD_ENROLL_CARD) continue;
    ++enrolCommands;
    ASSERT_GE(command.params.size(), 6u);
    EXPECT_EQ(command.params[5], 1) << "update flag";
  }
  EXPECT_GE(enrolCommands, 2);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(EmployeeManageTest, EnrollWithAReaderThatDoesNotAnswerShowsTheConnectTextOnly) {
  ASSERT_EQ(store.PutUserName(4, u"Dan"), STORE_OK);
  reader->SetOffline(true);
  OpenOn(u"Door");
  dialog.nameText = u"Dan";
  dialog.userIdText = u"4";
  dialog.OnEnroll();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(host.Texts(), (Texts{u"Can not connect to device."}));
  EXPECT_TRUE(host.children.empty());
  EXPECT_TRUE(linkBoxes.Messages().empty());
}

TEST_F(EmployeeManageTest, DeleteChecksDeviceListAndTicksFirst) {
  host.Open();
  dialog.OnDelete();
  OpenOn(u"Gate");
  dialog.OnDelete();
  Enrol(1, 5);
  OpenOn(u"Door");
  dialog.OnDelete();
  EXPECT_EQ(host.Texts(),
            (Texts{u"Please Select Device", u"No Items in User List", u"Please select user to delete."}));
  EXPECT_FALSE(dialog.WorkerRunning());
}

// A user the reader does not know (137) still leaves the PC; any other
// failure stops there, with the users before it gone and the list as it was.
TEST_F(EmployeeManageTest, DeleteRemovesTheTickedUsersUntilAFailure) {
  struct Case {
    const char* what;
    Fault secondCall;
    std::vector<bool> leftOnPc;  // users 1, 2, 3
    Texts shown;
    Texts listed;
  };
  const std::vector<Case> cases{
      {"unknown to the reader", Fault::Error(137), {false, false, false}, {}, {u"9"}},
      {"link failure",
       Fault::BadChecksum(),
       {false, true, true},
       {u"Please check connection with the device."},
       {u"1", u"2", u"3", u"9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store.DeleteDeviceEnrolls(1);
    for (uint32_t user : {1u, 2u, 3u, 9u}) EnrolBoth(user, u"U");
    reader->ClearScript();
    reader->Script(CMD_DELETE_USER, reader->CallCount(CMD_DELETE_USER) + 2, c.secondCall);
    host.messages.clear();
    OpenOn(u"Door");
    for (const char16_t* user : {u"1", u"2", u"3"}) Tick(user);
    dialog.OnDelete();
    ASSERT_TRUE(FinishWork());
    EXPECT_EQ(host.Texts(), c.shown);
    EXPECT_EQ((std::vector<bool>{OnPc(1), OnPc(2), OnPc(3)}), c.leftOnPc);
    EXPECT_FALSE(OnReader(1));
    EXPECT_TRUE(OnPc(9));
    EXPECT_EQ(UserIds(), c.listed);
    EXPECT_TRUE(dialog.controlsEnabled);
  }
}

// The same delete over a USB reader: the device record's link mode decides.
TEST_F(EmployeeManageTest, DeleteAndDeleteAllWorkOverTheUsbLink) {
  SimReader& desk = usbReaders.AddReader("sdb", {.id = 3, .password = "1234"}).Reader();
  ASSERT_FALSE(store.PutDevice(3, ReaderRecord({.id = 3, .name = u"Desk", .linkMode = LINK_USB})));
  for (uint32_t user : {4u, 5u, 6u}) {
    Enrol(3, user);
    desk.AddUser(SimReader::MakeUser(user, 0, {0}));
  }
  OpenOn(u"Desk");
  Tick(u"5");
  dialog.OnDelete();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(UserIds(), (Texts{u"4", u"6"}));
  EXPECT_FALSE(desk.User(5).has_value());
  EXPECT_TRUE(desk.User(4).has_value());

  dialog.OnDeleteAll();
  ASSERT_TRUE(FinishWork());
  EXPECT_TRUE(desk.Users().empty());
  EXPECT_EQ(dialog.userList.GetItemCount(), 0);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(reader->CallCount(CMD_DELETE_USER), 0);  // the serial reader saw none of it
}

// Thousands of synced writes cost half a minute on a disk and well under a
// second in memory: these record files live in /dev/shm where there is one.
class ManyUsersTest : public EmployeeManageTest {
 protected:
  ~ManyUsersTest() override {
    std::error_code ignored;
    store.Close();
    if (!memoryFolder.empty()) std::filesystem::remove_all(memoryFolder, ignored);
  }
  std::string RecordFolder() override {
    char pattern[] = "/dev/shm/veyra-test-XXXXXX";
    if (!std::filesystem::is_directory("/dev/shm") || !mkdtemp(pattern)) return DataDirectory();
    memoryFolder = pattern;
    return memoryFolder + "/";
  }
  std::string memoryFolder;
};

// The ids collected for a delete grow with the ticked rows: no cap, nothing
// written past a fixed array.
TEST_F(ManyUsersTest, DeleteTakesAnyNumberOfTickedUsers) {
  constexpr uint32_t COUNT = 3001;
  for (uint32_t user = 1; user <= COUNT; ++user) Enrol(1, user);
  OpenOn(u"Door");
  ASSERT_EQ(dialog.userList.GetItemCount(), static_cast<int>(COUNT));
  for (int row = 0; row < dialog.userList.GetItemCount(); ++row) dialog.userList.SetCheck(row, true);
  dialog.OnDelete();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(reader->CallCount(CMD_DELETE_USER), static_cast<int>(COUNT));
  EXPECT_EQ(dialog.userList.GetItemCount(), 0);
  EXPECT_FALSE(OnPc(COUNT));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(EmployeeManageTest, DeleteAllWithoutADeviceCannotConnect) {
  host.Open();
  dialog.OnDeleteAll();
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(host.Texts(), (Texts{u"Can not connect to device."}));
  EXPECT_EQ(dialog.currentDeviceId, 0);
  EXPECT_EQ(reader->CallCount(CMD_DELETE_ALL_USERS), 0);
}

// A reader that does not answer: Delete shows only the link's own messages,
// Delete All adds the connect text after them; nothing is deleted.
TEST_F(EmployeeManageTest, ASilentReaderStopsDeleteAndDeleteAllAtTheConnect) {
  EnrolBoth(1, u"U");
  reader->SetOffline(true);
  for (bool all : {false, true}) {
    SCOPED_TRACE(all ? "Delete All" : "Delete");
    host.messages.clear();
    linkBoxes.Clear();
    OpenOn(u"Door");
    Tick(u"1");
    all ? dialog.OnDeleteAll() : dialog.OnDelete();
    ASSERT_TRUE(FinishWork());
    EXPECT_FALSE(linkBoxes.Texts().empty());
    EXPECT_EQ(host.Texts(), all ? Texts{u"Can not connect to device."} : Texts{});
    EXPECT_TRUE(OnPc(1));
    EXPECT_EQ(UserIds(), (Texts{u"1"}));
    EXPECT_TRUE(dialog.controlsEnabled);
  }
  EXPECT_TRUE(OnReader(1));
}

TEST_F(EmployeeManageTest, DeleteAllEmptiesTheReaderAndItsRecordsOnly) {
  for (uint32_t user : {1u, 2u}) EnrolBoth(user, u"U");
  Enrol(2, 1);
  OpenOn(u"Door");
  dialog.OnDeleteAll();
  ASSERT_TRUE(FinishWork());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(reader->Users().empty());
  EXPECT_FALSE(OnPc(1));
  EXPECT_FALSE(OnPc(2));
  EXPECT_TRUE(OnPc(1, 2));
  EXPECT_EQ(dialog.userList.GetItemCount(), 0);
}

TEST_F(EmployeeManageTest, AFailedDeleteAllShowsTheReadersResultAndKeepsTheRecords) {
  EnrolBoth(1, u"U");
  reader->ScriptError(CMD_DELETE_ALL_USERS, 1, 137);
  OpenOn(u"Door");
  dialog.OnDeleteAll();
  ASSERT_TRUE(FinishWork());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_TRUE(OnPc(1));
  EXPECT_TRUE(OnReader(1));
}

// While the worker runs nothing may start a second reader operation or walk
// the store: the group is disabled, Delete All and Select User with it, and
// the logic refuses them too.
TEST_F(EmployeeManageTest, NothingElseStartsWhileTheWorkerRuns) {
  EnrolBoth(1, u"U");
  OpenOn(u"Door");
  Tick(u"1");
  dialog.OnDelete();
  ASSERT_TRUE(dialog.WorkerRunning());
  EXPECT_FALSE(dialog.controlsEnabled);
  dialog.OnSelectUser();
  dialog.OnDeleteAll();
  dialog.OnEnroll();
  dialog.OnDelete();
  EXPECT_TRUE(host.children.empty());
  ASSERT_TRUE(FinishWork());
  EXPECT_EQ(reader->CallCount(CMD_DELETE_ALL_USERS), 0);
  EXPECT_EQ(reader->CallCount(CMD_DELETE_USER), 1);
  EXPECT_TRUE(host.messages.empty());
}

// Closing mid-delete: the worker stops before its next user and the window
// waits for it.
TEST_F(EmployeeManageTest, ClosingStopsADeleteBeforeItsNextUser) {
  for (uint32_t user : {1u, 2u, 3u}) EnrolBoth(user, u"U");
  std::promise<void> arrived, release;
  std::shared_future<void> released = release.get_future().share();
  bool first = true;
  reader->SetCommandHook([&](const SimCommand& command) {
    if (command.code != CMD_DELETE_USER || !first) return;
    first = false;
    arrived.set_value();
    released.wait();
  });
  OpenOn(u"Door");
  for (const char16_t* user : {u"1", u"2", u"3"}) Tick(user);
  dialog.OnDelete();
  arrived.get_future().wait();
  dialog.OnCancel();
  release.set_value();
  EXPECT_TRUE(host.ended);
  dialog.OnDestroy();
  reader->SetCommandHook(nullptr);
  EXPECT_EQ(reader->CallCount(CMD_DELETE_USER), 1);
  EXPECT_FALSE(OnPc(1));
  EXPECT_TRUE(OnPc(2));
  EXPECT_TRUE(OnPc(3));
  EXPECT_EQ(host.Pump(), 0u);  // the outcome is dropped with the window
}

class SelectUserThroughOwnerTest : public EmployeeManageTest {
 protected:
  // Picks `userId` in the Select User dialog the way the operator does.
  void PickInSelectUser(const std::u16string& userId) {
    host.childHandler = [userId](CDialog& child) {
      auto* select = dynamic_cast<CSelectUserDlg*>(&child);
      EXPECT_NE(select, nullptr);
      if (!select) return IDCANCEL_RESULT;
      TestDialogHost childHost(child);
      childHost.Open();
      for (int row = 0; row < select->userList.GetItemCount(); ++row)
        if (select->userList.GetItemText(row, SELECT_COL_USER_ID) == userId)
          select->userList.SetSelected(row, true);
      select->OnSelect();
      return childHost.ended ? childHost.endResult : IDCANCEL_RESULT;
    };
  }
};

TEST_F(SelectUserThroughOwnerTest, NeedsADeviceChosenInTheCombo) {
  host.Open();
  dialog.OnSelectUser();
  EXPECT_EQ(host.Texts(), (Texts{u"Please Select Device"}));
  EXPECT_TRUE(host.children.empty());
}

TEST_F(SelectUserThroughOwnerTest, ThePickedUserFillsTheFieldsAndCanBeEnrolled) {
  ASSERT_EQ(store.PutUserName(12, u"Kim"), STORE_OK);
  OpenOn(u"Gate");
  PickInSelectUser(u"12");
  dialog.OnSelectUser();
  EXPECT_EQ(dialog.selectedUserId, 12u);
  EXPECT_EQ(dialog.nameText, u"Kim");
  EXPECT_EQ(dialog.userIdText, u"12");
  EXPECT_EQ(dialog.currentDeviceId, 2);
  EXPECT_FALSE(dialog.photo.HasPicture());  // Kim has none
  EXPECT_TRUE(dialog.CheckUserFields());
}

// A picked user whose directory record is gone shows the id without a name
// (not the name shown before), so Enroll refuses.
TEST_F(SelectUserThroughOwnerTest, AUserGoneFromTheDirectoryCannotBeEnrolled) {
  const std::vector<uint8_t> jpeg = EncodedImage(QuadrantImage(8, 6), "JPEG");
  ASSERT_EQ(store.PutUserName(12, u"Kim"), STORE_OK);
  ASSERT_EQ(store.PutUserPhoto(12, jpeg.data(), jpeg.size()), STORE_OK);
  ASSERT_EQ(store.PutUserName(13, u"Lee"), STORE_OK);
  OpenOn(u"Door");
  PickInSelectUser(u"12");
  dialog.OnSelectUser();
  ASSERT_EQ(dialog.nameText, u"Kim");
  ASSERT_TRUE(dialog.photo.HasPicture());
  host.childHandler = [&](CDialog& child) {
    auto& select = dynamic_cast<CSelectUserDlg&>(child);
    TestDialogHost childHost(child);
    childHost.Open();
    select.userList.SetSelected(1, true);  // Lee
    EXPECT_EQ(store.DeleteUserRecord(13), STORE_OK);
    select.OnSelect();
    return childHost.endResult;
  };
  dialog.OnSelectUser();
  EXPECT_EQ(dialog.userIdText, u"13");
  EXPECT_EQ(dialog.nameText, u"");
  EXPECT_FALSE(dialog.photo.HasPicture());
  dialog.OnEnroll();
  EXPECT_EQ(host.Texts(), (Texts{u"Please Input Name."}));
  EXPECT_FALSE(dialog.WorkerRunning());
}

TEST_F(SelectUserThroughOwnerTest, CancelKeepsTheFields) {
  ASSERT_EQ(store.PutUserName(12, u"Kim"), STORE_OK);
  OpenOn(u"Door");
  dialog.nameText = u"Ann";
  dialog.userIdText = u"3";
  host.childHandler = [](CDialog&) { return IDCANCEL_RESULT; };
  dialog.OnSelectUser();
  EXPECT_EQ(dialog.selectedUserId, 0u);
  EXPECT_EQ(dialog.nameText, u"Ann");
}

}  // namespace
