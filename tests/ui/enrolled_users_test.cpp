// The Employee Manage user list built from real record files.
#include "ui/enrol/enrolled_users.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/text_codec.h"
#include "support/language.h"
#include "support/temp_home.h"

namespace {

// One reader's record for one user. A card of 0 means no card, and fingers lists the finger
// numbers that get a template.
struct Enrolment {
  uint8_t device;
  uint32_t user;
  uint32_t card;
  std::vector<uint8_t> fingers;
};

class EnrolledUsersTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseEnglish());
    ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
  }

  void Enrol(const Enrolment& e) {
    ASSERT_EQ(store.AddEnrollUser(e.device, e.user), STORE_OK);
    // A zero card skips SetEnrollCard, so that record keeps no card and its card cell reads empty.
    if (e.card) {
      ASSERT_EQ(store.SetEnrollCard(e.device, e.user, e.card), STORE_OK);
    }
    // The template bytes stay zero, because the list only reports whether each finger has one.
    FingerTemplate fingerTemplate{};
    for (uint8_t finger : e.fingers)
      ASSERT_EQ(store.AddTemplate(e.device, e.user, finger, 1, fingerTemplate), STORE_OK);
  }

  // Every cell of every row as displayed, across all columns, so the headings and the finger texts
  // are compared together.
  std::vector<std::vector<std::u16string>> Rows() {
    std::vector<std::vector<std::u16string>> rows;
    for (int row = 0; row < list.GetItemCount(); ++row) {
      std::vector<std::u16string> texts;
      for (int column = 0; column < list.GetColumnCount(); ++column)
        texts.push_back(list.GetItemText(row, column));
      rows.push_back(texts);
    }
    return rows;
  }

  ScopedTempHome home;
  CRecordStore store;
  CReportCtrl list;
};

// Ids 256 and 300 come before 2 and 10 in the file's byte order; the list
// still reads in numeric order. Other readers' records stay out, a user
// missing from the directory has no name, finger 2 is not shown.
TEST_F(EnrolledUsersTest, ListsOneReadersRecordsInUserIdOrderWithDirectoryNames) {
  // User 10's card 0xA1000A is shown in decimal as 10551306. User 300 has only finger 2, which has
  // no column, so both of its finger cells read Nonexist.
  for (const Enrolment& e : std::vector<Enrolment>{
           {1, 10, 0xA1000A, {0, 1}}, {1, 2, 0, {1}}, {1, 300, 77, {2}}, {1, 256, 0, {0}}, {2, 5, 5, {0, 1}}})
    Enrol(e);
  ASSERT_EQ(store.PutUserName(10, u"Anna Berg"), STORE_OK);
  ASSERT_EQ(store.PutUserName(300, u"Jörg Müller"), STORE_OK);
  ASSERT_EQ(store.PutUserName(5, u"On reader 2 only"), STORE_OK);

  // Only reader 1's four records come back, already in numeric id order. User 5 exists only on
  // reader 2, so its name stays out.
  std::vector<EnrolledUser> users = ReadEnrolledUsers(store, 1);
  ASSERT_EQ(users.size(), 4u);
  EXPECT_EQ(users[0].userId, 2u);
  EXPECT_EQ(users[3].userId, 300u);
  EXPECT_EQ(users[3].name, u"Jörg Müller");
  EXPECT_EQ(users[3].cardId, 77u);

  SetUpEnrolledUserList(list);
  FillEnrolledUserList(list, users);
  using Row = std::vector<std::u16string>;
  std::vector<Row> expected = {
      {u"1", u"2", u"", u"", u"Nonexist", u"Exist"},
      {u"2", u"10", u"Anna Berg", u"10551306", u"Exist", u"Exist"},
      {u"3", u"256", u"", u"", u"Exist", u"Nonexist"},
      {u"4", u"300", u"Jörg Müller", u"77", u"Nonexist", u"Nonexist"},
  };
  EXPECT_EQ(Rows(), expected);
  // Filling marks the user id column as the sorted one, ascending, which matches the order of the
  // rows.
  EXPECT_EQ(list.GetSortedColumn(), ENROLLED_COL_USER_ID);
  EXPECT_TRUE(list.IsSortAscending());
}

// Reader 4 has no records even though reader 3 does, and an empty vector fills no rows.
TEST_F(EnrolledUsersTest, ReaderWithoutRecordsGivesAnEmptyList) {
  Enrol({3, 1, 0, {0}});
  EXPECT_TRUE(ReadEnrolledUsers(store, 4).empty());
  SetUpEnrolledUserList(list);
  FillEnrolledUserList(list, {});
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(EnrolledUsersTest, HeadersAndFingerTextsFollowTheActiveLanguage) {
  ScopedLanguageRestore restore;
  ASSERT_TRUE(UseGerman());
  Enrol({1, 7, 0, {0}});
  SetUpEnrolledUserList(list);
  FillEnrolledUserList(list, ReadEnrolledUsers(store, 1));
  // Six columns, where the No heading reads the same in German and the others are translated.
  ASSERT_EQ(list.GetColumnCount(), 6);
  EXPECT_EQ(list.GetColumn(ENROLLED_COL_NO).heading, u"No");
  EXPECT_EQ(list.GetColumn(ENROLLED_COL_USER_ID).heading, u"Benutzer-ID");
  EXPECT_EQ(list.GetColumn(ENROLLED_COL_CARD_ID).heading, u"Karten-ID");
  EXPECT_EQ(list.GetItemText(0, ENROLLED_COL_FP0), u"Vorhanden");
  EXPECT_EQ(list.GetItemText(0, ENROLLED_COL_FP1), u"Nicht vorhanden");
}

}  // namespace
