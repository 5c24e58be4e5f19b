// users: the PC's enrolment records of a reader with directory names.
#include "cli/veyractl_fixture.h"

namespace {

TEST_F(VeyractlTest, UsersListsThePcsEnrolmentRecordsWithNames) {
  Add("Front door", 4);
  Add("Empty", 5);
  WithStore([](CRecordStore& store) {
    FingerTemplate fingerTemplate{};
    // The users are added out of order; the listing shows them ascending by id: 2, 10, 300.
    for (uint32_t user : {300u, 2u, 10u}) ASSERT_EQ(store.AddEnrollUser(4, user), STORE_OK);
    // Only user 10 gets a card, so the other users show an empty CardID column and a null cardId.
    ASSERT_EQ(store.SetEnrollCard(4, 10, 12345), STORE_OK);
    ASSERT_EQ(store.AddTemplate(4, 10, 0, 1, fingerTemplate), STORE_OK);
    // Finger 0 for user 10 and finger 1 for user 2 give the single "Exist" cell in each of those
    // rows.
    ASSERT_EQ(store.AddTemplate(4, 2, 1, 1, fingerTemplate), STORE_OK);
    // This record belongs to device 6 and must not appear in device 4's list.
    ASSERT_EQ(store.AddEnrollUser(5 + 1, 99), STORE_OK);  // another reader's record
    // Names are stored by user id alone, with no device, and are joined into the listing.
    ASSERT_EQ(store.PutUserName(10, u"Anna Berg"), STORE_OK);
    ASSERT_EQ(store.PutUserName(300, u"Jörg Müller"), STORE_OK);
  });

  VeyractlRun text = Run({"users", "4"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out,
            "No  UserID  Name         CardID  FP0       FP1\n"
            "1   2                            Nonexist  Exist\n"
            "2   10      Anna Berg    12345   Exist     Nonexist\n"
            "3   300     Jörg Müller          Nonexist  Nonexist\n");

  nlohmann::json users = RunJson({"users", "4", "--json"});
  EXPECT_EQ(users["deviceId"], 4);
  ASSERT_EQ(users["users"].size(), 3u);
  EXPECT_EQ(
      users["users"][1],
      nlohmann::json::parse(R"({"userId":10,"name":"Anna Berg","cardId":12345,"fp0":true,"fp1":false})"));
  EXPECT_TRUE(users["users"][0]["cardId"].is_null());
  EXPECT_EQ(users["users"][2]["name"], "Jörg Müller");

  // A registered device with no enrolment records yields an empty users array.
  EXPECT_TRUE(RunJson({"users", "5", "--json"})["users"].empty());
}

}  // namespace
