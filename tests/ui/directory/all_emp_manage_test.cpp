// All Employee Manage against real record files.
#include <db_cxx.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/resource_strings.h"
#include "platform/text_codec.h"
#include "support/language.h"
#include "support/picture_files.h"
#include "support/temp_home.h"
#include "support/test_dialog_host.h"
#include "ui/directory/all_emp_manage_dlg.h"
#include "ui/directory/directory_texts.h"
#include "ui/storable_text.h"
#include "ui/enrol/select_user_dlg.h"

namespace {

using Texts = std::vector<std::u16string>;

// Each test starts in English with the store open and the file chooser replaced by a stub. The
// dialog is then opened, so it lists whatever the store holds at that moment.
class AllEmpManageTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseEnglish());
    ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
    // The stub records the filters the dialog offers and hands back chosenFile. An empty
    // chosenFile makes it return false, which the dialog sees as a cancelled choice.
    dialog.choosePhotoFile = [this](const std::vector<FileTypeFilter>& filters, std::u16string& path) {
      offeredFilters = filters;
      path = chosenFile;
      return !chosenFile.empty();
    };
    // Opened last, once the store is open and the stub installed, because opening the dialog fills
    // its list from the store.
    host.Open();
  }

  // Types the id and name as text and presses Register. The outcome is seen only through the
  // host's messages and the store.
  void Register(const std::u16string& id, const std::u16string& name) {
    dialog.userIdText = id;
    dialog.nameText = name;
    dialog.OnRegister();
  }
  // Writes the bytes under the temporary home and returns that path as UTF-16, the form the
  // dialog's chooser hands back.
  std::u16string File(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteFile(home.Root() + "/" + name, bytes);
    return FromUtf8(home.Root() + "/" + name);
  }
  void OpenPhoto(const std::u16string& path) {
    chosenFile = path;
    dialog.OnOpenPhoto();
  }
  // Writes straight into the store, past the dialog. The list shows the user only after
  // RefreshList.
  void AddUser(uint32_t id, const std::u16string& name, const std::vector<uint8_t>& photo = {}) {
    ASSERT_EQ(store.PutUserName(id, name), STORE_OK);
    if (!photo.empty()) {
      ASSERT_EQ(store.PutUserPhoto(id, photo.data(), photo.size()), STORE_OK);
    }
  }
  // "(none)" marks a missing record; no name used in these tests has that spelling.
  std::u16string StoredName(uint32_t id) {
    UserRecord header{};
    return store.GetUser(id, header) == STORE_OK ? std::u16string(NameFieldText(header.name)) : u"(none)";
  }
  std::vector<uint8_t> StoredPhoto(uint32_t id) {
    // GetUserPhoto hands back a buffer that is copied and then released here with delete[].
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (store.GetUserPhoto(id, bytes, length) != STORE_OK) return {};
    std::vector<uint8_t> photo(bytes, bytes + length);
    delete[] bytes;
    return photo;
  }
  // The list as (No, UserID, Name) rows, top to bottom.
  std::vector<Texts> Rows() const {
    std::vector<Texts> rows;
    for (int row = 0; row < dialog.userList.GetItemCount(); ++row) {
      rows.push_back({dialog.userList.GetItemText(row, DIRECTORY_COL_NO),
                      dialog.userList.GetItemText(row, DIRECTORY_COL_USER_ID),
                      dialog.userList.GetItemText(row, DIRECTORY_COL_NAME)});
    }
    return rows;
  }
  // Returns -1 when no row shows the id, and Click passes that straight to SetSelected.
  int RowOf(const std::u16string& userId) const {
    for (int row = 0; row < dialog.userList.GetItemCount(); ++row)
      if (dialog.userList.GetItemText(row, DIRECTORY_COL_USER_ID) == userId) return row;
    return -1;
  }
  // Deselecting first leaves exactly one row selected before OnShowUser reads the selection.
  void Click(const std::u16string& userId) {
    dialog.userList.DeselectAll();
    dialog.userList.SetSelected(RowOf(userId), true);
    dialog.OnShowUser();
  }

  // Declaration order matters: the temporary home exists before the store, the dialog is built on
  // the store, and the host on the dialog.
  ScopedTempHome home;
  CRecordStore store;
  CAllEmpManageDlg dialog{store};
  TestDialogHost host{dialog};
  std::u16string chosenFile;
  std::vector<FileTypeFilter> offeredFilters;
};

TEST_F(AllEmpManageTest, OpensWithItsTextsAndTheUsersSortedAndNumberedOnScreen) {
  EXPECT_EQ(dialog.texts.caption, u"All Employee Management Dialog");
  EXPECT_EQ(dialog.texts.formGroup, u"User Enroll Management");
  EXPECT_EQ(dialog.texts.photoGroup, u"Photo");
  EXPECT_EQ(dialog.userList.GetColumn(DIRECTORY_COL_NO).heading, u"No");
  EXPECT_TRUE(dialog.userList.GetExtendedStyle().checkBoxes);
  // The store walks keys in byte order (256 before 1); the list is by id.
  AddUser(256, u"Carla");
  AddUser(1, u"Anna");
  AddUser(2, u"Bert");
  dialog.RefreshList();
  // No counts rows from 1 whatever the ids are, so id 256 sits in the third row with No 3.
  EXPECT_EQ(Rows(),
            (std::vector<Texts>{{u"1", u"1", u"Anna"}, {u"2", u"2", u"Bert"}, {u"3", u"256", u"Carla"}}));
}

// Every label and button has its text in both languages.
TEST_F(AllEmpManageTest, ItsTextsComeFromTheActiveLanguage) {
  ScopedLanguageRestore restore;
  ASSERT_TRUE(UseGerman());
  // SetUp already opened the dialog in English, so its texts are loaded again after the switch to
  // German.
  dialog.OnInitDialog();
  const AllEmpManageTexts& t = dialog.texts;
  for (const std::u16string* text : {&t.caption, &t.formGroup, &t.userId, &t.name, &t.registerUser,
                                     &t.deleteUsers, &t.photoGroup, &t.openPhoto, &t.deletePhoto, &t.close})
    EXPECT_FALSE(text->empty());
  EXPECT_EQ(t.caption, u"Alle Mitarbeiter verwalten");
  EXPECT_EQ(dialog.userList.GetColumn(DIRECTORY_COL_USER_ID).heading, u"Benutzer-ID");
  // The No heading stays the same in German.
  EXPECT_EQ(dialog.userList.GetColumn(DIRECTORY_COL_NO).heading, u"No") << "a fixed text";
}

TEST_F(AllEmpManageTest, RegisterChecksTheFormInOrder) {
  const std::u16string bad = u"Please Input Correct User ID!", noName = u"Please Input Name.",
                       tooLong = u"Please input less than 20 letters!";
  // Twenty units is the longest accepted name. smile is one character taking two UTF-16 units,
  // which shows that the limit counts units and not characters.
  const std::u16string twenty(20, u'x'), smile = u"\U0001F600";
  struct Case {
    std::u16string id, name;
    std::u16string message;  // empty: registered
    uint32_t storedId;
  };
  // Cases share one dialog and store and run in order, so each accepted user stays stored for the
  // rest of the test.
  const Case cases[] = {
      {u"0", u"A", u"", 0},
      {u"0000000001", u"One", u"", 1},
      {u"4294967295", u"Max", u"", 4294967295u},
      {u"77", twenty, u"", 77},
      {u"78", std::u16string(18, u'y') + smile, u"", 78},  // 20 UTF-16 units
      {u"4294967296", u"A", bad, 0},
      {u"00000000001", u"A", bad, 0},
      {u"12a", u"A", bad, 0},
      {u"", u"A", bad, 0},
      {u"x", u"", bad, 0},  // the id is checked first
      {u"5", u"", noName, 0},
      {u"6", twenty + u"z", tooLong, 0},
      {u"7", std::u16string(19, u'y') + smile, tooLong, 0},  // 21 units
      {u"8", u"Anna\nBerger", LoadResString(IDS_NAME_NOT_STORABLE), 0},
      {u"9", std::u16string{u'A', char16_t(0xDC00)}, LoadResString(IDS_NAME_NOT_STORABLE), 0},
  };
  // Each case is traced by its id and name. Accepted ones must show no message, store the name
  // under the parsed id, and appear in the rebuilt list.
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.id + u" / " + c.name));
    host.messages.clear();
    Register(c.id, c.name);
    if (c.message.empty()) {
      EXPECT_TRUE(host.Texts().empty());
      EXPECT_EQ(StoredName(c.storedId), c.name);
      // Looks the row up by the parsed id in decimal, so "0000000001" is found as "1". Ten digits
      // are accepted, while the eleven-digit "00000000001" is refused even though its value is the
      // same.
      EXPECT_NE(RowOf(std::u16string(FromUtf8(std::to_string(c.storedId)))), -1) << "the list is rebuilt";
    } else {
      EXPECT_EQ(host.Texts(), Texts{c.message});
    }
  }
  // None of the refused ids may have left a record, not even a nameless one.
  for (uint32_t refused : {5u, 6u, 7u, 8u, 9u}) EXPECT_EQ(StoredName(refused), u"(none)");
}

TEST_F(AllEmpManageTest, RegisteringAnExistingIdAsksBeforeOverwriting) {
  const std::vector<uint8_t> photo = EncodedImage(QuadrantImage(8, 8), "JPG");
  AddUser(5, u"Old", photo);
  dialog.RefreshList();

  // Queues the reply the host gives to the dialog's next question box.
  host.Answer(ID_NO);
  Register(u"5", u"New");
  // The double space is the product's own wording.
  EXPECT_EQ(host.Texts(), Texts{u"User ID is exist. Do  you overwrite?"});
  EXPECT_EQ(StoredName(5), u"Old");

  host.Answer(ID_YES);
  Register(u"5", u"New");
  EXPECT_EQ(StoredName(5), u"New");
  EXPECT_EQ(StoredPhoto(5), photo) << "without an opened file the stored photo stays";
  EXPECT_EQ(Rows(), (std::vector<Texts>{{u"1", u"5", u"New"}}));
}

// A photo shown from the store belongs to the user it was read for. Registering a different id
// stores the name without it.
TEST_F(AllEmpManageTest, AStoredPhotoShownIsNeverGivenToAnotherUser) {
  AddUser(3, u"Has photo", EncodedImage(QuadrantImage(8, 8), "JPG"));
  dialog.RefreshList();
  Click(u"3");
  ASSERT_TRUE(dialog.photo.HasPicture());
  Register(u"4", u"Newcomer");
  EXPECT_EQ(StoredName(4), u"Newcomer");
  EXPECT_TRUE(StoredPhoto(4).empty());
}

// With the store closed, the write fails and the dialog reports a database error.
TEST_F(AllEmpManageTest, AStoreThatFailsGivesDatabaseError) {
  store.Close();
  Register(u"9", u"Nobody");
  EXPECT_EQ(host.Texts(), Texts{u"Database Error"});
}

// The photo an opened file gives once Register stores it.
TEST_F(AllEmpManageTest, RegisterStoresTheOpenedFile) {
  const QImage source = QuadrantImage(40, 30);
  const std::vector<uint8_t> jpeg = EncodedImage(source, "JPG");
  struct Case {
    const char* file;
    std::vector<uint8_t> content;
    bool asIs;
  };
  // Only the JPG is stored byte for byte, even with an upper-case name. The BMP and PNG are
  // converted to JPEG.
  const Case cases[] = {
      {"PHOTO.JPG", jpeg, true},
      {"photo.bmp", EncodedImage(source, "BMP"), false},
      {"photo.png", EncodedImage(source, "PNG"), false},
  };
  // Each case registers under its own id: 10, 11 and then 12.
  uint32_t id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    OpenPhoto(File(c.file, c.content));
    EXPECT_EQ(dialog.photo.Picture().Width(), 40);
    Register(FromUtf8(std::to_string(id)), u"Photo");
    EXPECT_TRUE(host.Texts().empty());
    std::vector<uint8_t> stored = StoredPhoto(id++);
    if (c.asIs) {
      EXPECT_EQ(stored, c.content);
      continue;
    }
    // A converted photo must start with the two bytes every JPEG stream begins with, and must
    // decode back to the source's 40 by 30.
    ASSERT_GE(stored.size(), 2u);
    EXPECT_EQ(stored[0], 0xFF);
    EXPECT_EQ(stored[1], 0xD8);
    CPicture decoded;
    ASSERT_TRUE(decoded.LoadFromMemory(stored.data(), stored.size()));
    EXPECT_EQ(decoded.Width(), 40);
    EXPECT_EQ(decoded.Height(), 30);
  }
  // File rewrites the same bytes to the same path. The comparison shows the panel still holds the
  // last opened file after Register.
  EXPECT_EQ(dialog.photo.PicturePath(), File("photo.png", cases[2].content)) << "the file stays attached";
}

TEST_F(AllEmpManageTest, AFileThatGivesNoPhotoStoresTheNameOnly) {
  // The file is left as written, deleted between opening and registering, or enlarged to one byte
  // past MAX_PHOTO_LENGTH.
  enum Change { KEPT, REMOVED_AFTER_OPEN, GROWN_PAST_A_RECORD };
  struct Case {
    const char* file;
    std::vector<uint8_t> content;
    Change change;
    Texts messages;
  };
  const std::vector<uint8_t> jpeg = EncodedImage(QuadrantImage(4, 4), "JPG");
  // The panel's own message, where it has one, comes before the dialog's "Convert jpg error". The
  // oversized file gets only the dialog's message.
  const Case cases[] = {
      {"corrupt.bmp", {'B', 'M', 9, 9, 9}, KEPT, {u"Failed to save to stream!", u"Convert jpg error"}},
      {"gone.jpg", jpeg, REMOVED_AFTER_OPEN, {u"Failed to Open JPG File!", u"Convert jpg error"}},
      {"huge.jpg", jpeg, GROWN_PAST_A_RECORD, {u"Convert jpg error"}},
  };
  uint32_t id = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    host.messages.clear();
    std::u16string path = File(c.file, c.content);
    OpenPhoto(path);
    // Deleting after OpenPhoto lets the panel show the file while the read at Register finds it
    // gone.
    if (c.change == REMOVED_AFTER_OPEN) unlink(ToUtf8(path).c_str());
    if (c.change == GROWN_PAST_A_RECORD) {
      // truncate enlarges the file to MAX_PHOTO_LENGTH + 1 bytes, so only its size is wrong.
      ASSERT_EQ(truncate(ToUtf8(path).c_str(), static_cast<off_t>(MAX_PHOTO_LENGTH) + 1), 0);
    }
    const int rowsBefore = dialog.userList.GetItemCount();
    Register(FromUtf8(std::to_string(id)), u"Named");
    EXPECT_EQ(host.Texts(), c.messages);
    EXPECT_EQ(StoredName(id), u"Named");
    UserRecord header{};
    ASSERT_EQ(store.GetUser(id++, header), STORE_OK);
    EXPECT_EQ(header.photoLength, 0u);
    // The name is stored, yet the list keeps its row count, so this path does not rebuild the
    // list.
    EXPECT_EQ(dialog.userList.GetItemCount(), rowsBefore) << "the list is not rebuilt";
  }
}

TEST_F(AllEmpManageTest, TheFileDialogOffersBothCasesAndASecondFileReplacesTheFirst) {
  const std::vector<uint8_t> first = EncodedImage(QuadrantImage(8, 8), "JPG");
  const std::vector<uint8_t> second = EncodedImage(QuadrantImage(16, 12), "JPG");
  OpenPhoto(File("first.jpg", first));
  OpenPhoto(File("second.JPG", second));
  ASSERT_EQ(offeredFilters.size(), 2u);
  // Both filters come from the last call, since offeredFilters is overwritten each time. The first
  // lists jpg and bmp in both cases, and the second matches any file.
  EXPECT_EQ(offeredFilters[0].patterns, (Texts{u"*.jpg", u"*.JPG", u"*.bmp", u"*.BMP"}));
  EXPECT_EQ(offeredFilters[1].patterns, Texts{u"*"});

  // An empty choice makes the stub return false. The panel keeps second.JPG, and that is what
  // Register stores.
  chosenFile.clear();  // cancelled: the panel keeps the second
  dialog.OnOpenPhoto();
  Register(u"30", u"Twice");
  EXPECT_EQ(StoredPhoto(30), second);
}

TEST_F(AllEmpManageTest, ClickingAUserShowsItsNameAndPhoto) {
  AddUser(1, u"With", EncodedImage(QuadrantImage(12, 9), "JPG"));
  AddUser(2, u"Without");
  AddUser(3, u"Gone");
  dialog.RefreshList();

  Click(u"1");
  EXPECT_EQ(dialog.userIdText, u"1");
  EXPECT_EQ(dialog.nameText, u"With");
  EXPECT_TRUE(dialog.photo.HasPicture());
  EXPECT_EQ(dialog.photo.Picture().Width(), 12);
  // A photo read from the store has no file path behind it.
  EXPECT_TRUE(dialog.photo.PicturePath().empty());

  Click(u"2");
  EXPECT_EQ(dialog.nameText, u"Without");
  EXPECT_FALSE(dialog.photo.HasPicture());

  // A user the store no longer has counts as one without a photo.
  Click(u"1");
  ASSERT_EQ(store.DeleteUserRecord(3), STORE_OK);
  Click(u"3");
  EXPECT_EQ(dialog.userIdText, u"3");
  EXPECT_FALSE(dialog.photo.HasPicture());

  // With no row selected, OnShowUser changes nothing, so the id field keeps the last shown user.
  const std::u16string shownId = dialog.userIdText;
  dialog.userList.DeselectAll();
  dialog.OnShowUser();
  EXPECT_EQ(dialog.userIdText, shownId) << "no row selected: nothing happens";
}

// A record whose photo length disagrees with its size: its header reads, its
// photo does not. The panel keeps what it showed.
TEST_F(AllEmpManageTest, APhotoThatCannotBeReadKeepsThePanel) {
  AddUser(1, u"Good", EncodedImage(QuadrantImage(12, 9), "JPG"));
  // The store is closed so the raw Berkeley DB handle below can write to Emp.db without the store
  // holding it open.
  store.Close();
  {
    // DB_CXX_NO_EXCEPTIONS makes each call return an error code, which the assertions check,
    // instead of throwing.
    Db db(nullptr, DB_CXX_NO_EXCEPTIONS);
    ASSERT_EQ(db.open(nullptr, (DataDirectory() + "Emp.db").c_str(), nullptr, DB_BTREE, 0, 0), 0);
    UserRecord header{};
    header.userId = 2;
    header.name[0] = u'B';
    // The header claims 500 photo bytes, but the value carries only 10 bytes after it.
    header.photoLength = 500;
    std::vector<uint8_t> value(sizeof header + 10, 0);
    std::memcpy(value.data(), &header, sizeof header);
    // The key is the raw bytes of the 32-bit id.
    uint32_t key = 2;
    Dbt k(&key, sizeof key), v(value.data(), static_cast<uint32_t>(value.size()));
    ASSERT_EQ(db.put(nullptr, &k, &v, 0), 0);
    ASSERT_EQ(db.close(0), 0);
  }
  // Reopened so the store and the dialog see the hand-written record.
  ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
  dialog.RefreshList();
  Click(u"1");
  Click(u"2");
  EXPECT_EQ(dialog.nameText, u"B");
  EXPECT_TRUE(dialog.photo.HasPicture());
  // The panel still shows user 1's 12-pixel-wide picture after the click on user 2.
  EXPECT_EQ(dialog.photo.Picture().Width(), 12);
}

TEST_F(AllEmpManageTest, DeleteUsers) {
  AddUser(1, u"A");
  AddUser(2, u"B");
  AddUser(3, u"C");
  dialog.RefreshList();

  // Nothing ticked: no question, the list is only rebuilt.
  AddUser(4, u"D");
  dialog.OnDeleteUsers();
  EXPECT_TRUE(host.Texts().empty());
  EXPECT_EQ(dialog.userList.GetItemCount(), 4);

  for (const char16_t* id : {u"1", u"2", u"3"}) dialog.userList.SetCheck(RowOf(id), true);
  host.Answer(ID_NO);
  dialog.OnDeleteUsers();
  EXPECT_EQ(host.Texts(), Texts{u"Delete User"});
  EXPECT_EQ(StoredName(1), u"A");

  // The second cannot be deleted: the first is gone, the list unchanged.
  host.messages.clear();
  // Removing user 2 behind the dialog makes its deletion fail midway. User 1 is already gone, user
  // 3 is untouched, and the list is not rebuilt.
  ASSERT_EQ(store.DeleteUserRecord(2), STORE_OK);
  dialog.OnDeleteUsers();
  EXPECT_EQ(host.Texts(), (Texts{u"Delete User", u"Deleting user failed : DB error"}));
  EXPECT_EQ(StoredName(1), u"(none)");
  EXPECT_EQ(StoredName(3), u"C");
  EXPECT_EQ(dialog.userList.GetItemCount(), 4);

  // The directory only: what the PC knows of the user's enrolment stays.
  ASSERT_EQ(store.AddEnrollUser(1, 3), STORE_OK);
  host.messages.clear();
  // Only user 3 stays ticked. After its deletion the rebuilt list holds user 4 alone, numbered 1.
  dialog.userList.SetCheck(RowOf(u"1"), false);
  dialog.userList.SetCheck(RowOf(u"2"), false);
  dialog.OnDeleteUsers();
  EXPECT_EQ(StoredName(3), u"(none)");
  EXPECT_EQ(Rows(), (std::vector<Texts>{{u"1", u"4", u"D"}}));
  EnrollHeader enrolment{};
  // Deleting user 1 from the directory leaves its enrolment header in the store.
  EXPECT_EQ(store.GetEnrollHeader(1, 3, enrolment), STORE_OK);
}

TEST_F(AllEmpManageTest, DeletePhoto) {
  const std::vector<uint8_t> photo = EncodedImage(QuadrantImage(8, 8), "JPG");
  AddUser(0, u"Zero", photo);
  AddUser(1, u"One", photo);
  AddUser(2, u"No photo");
  dialog.RefreshList();

  dialog.OnDeletePhoto();  // an empty panel: nothing
  EXPECT_TRUE(host.Texts().empty());

  // User 0 is a user like any other.
  Click(u"0");
  // The queued No is used by the first question, so the photo stays. The second call's question is
  // not refused, and the photo is deleted.
  host.Answer(ID_NO);
  dialog.OnDeletePhoto();
  EXPECT_EQ(StoredPhoto(0), photo);
  EXPECT_TRUE(dialog.photo.HasPicture());
  dialog.OnDeletePhoto();
  EXPECT_EQ(host.Texts(),
            (Texts{u"Do you want to really delete photo?", u"Do you want to really delete photo?"}));
  EXPECT_TRUE(StoredPhoto(0).empty());
  EXPECT_FALSE(dialog.photo.HasPicture());

  // The selected user has no photo: 289, the panel keeps the opened file.
  host.messages.clear();
  Click(u"2");
  // A file opened for a user with no stored photo makes the store's deletion fail. The panel keeps
  // showing the file.
  OpenPhoto(File("shown.jpg", photo));
  dialog.OnDeletePhoto();
  EXPECT_EQ(host.Texts(), (Texts{u"Do you want to really delete photo?", u"Deleting Photo Failed"}));
  EXPECT_TRUE(dialog.photo.HasPicture());

  // No row selected: only the panel is cleared.
  host.messages.clear();
  Click(u"1");
  // With no row selected, only the panel is cleared. User 1's stored photo survives.
  dialog.userList.DeselectAll();
  dialog.OnDeletePhoto();
  EXPECT_TRUE(host.Texts().empty());
  EXPECT_FALSE(dialog.photo.HasPicture());
  EXPECT_EQ(StoredPhoto(1), photo);
}

TEST_F(AllEmpManageTest, CloseEndsWithZero) {
  // Closing ends the dialog through the host with result 0.
  dialog.OnClose();
  EXPECT_TRUE(host.ended);
  EXPECT_EQ(host.endResult, 0);
}

}  // namespace

namespace {

// A bitmap registered here is what Select User shows for that user.
TEST_F(AllEmpManageTest, APhotoRegisteredHereShowsInSelectUser) {
  // The BMP is converted to JPEG when registered. Select User, built on the same store, must
  // decode it back to 40 by 30.
  OpenPhoto(File("face.bmp", EncodedImage(QuadrantImage(40, 30), "BMP")));
  Register(u"15", u"Face");
  ASSERT_TRUE(host.Texts().empty());

  // Select User receives chosen by reference, so the selected id can come back to the caller.
  uint32_t chosen = 0;
  CSelectUserDlg select(store, chosen);
  TestDialogHost selectHost(select);
  selectHost.Open();
  ASSERT_EQ(select.userList.GetItemCount(), 1);
  // Selecting the row is enough for the photo panel to show that user's photo.
  select.userList.SetSelected(0, true);
  ASSERT_TRUE(select.photo.HasPicture());
  EXPECT_EQ(select.photo.Picture().Width(), 40);
  EXPECT_EQ(select.photo.Picture().Height(), 30);
}

}  // namespace
