// export and import: a round trip through an empty store gives the same
// file; a bad file names its fault and changes nothing.
#include <fstream>
#include <sstream>

#include "cli/veyractl_fixture.h"

namespace {

// Returns the whole file as bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Spit(const std::string& path, const std::string& bytes) {
  // Truncation makes shorter content fully replace an earlier, longer file.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

FingerTemplate Pattern(uint8_t seed) {
  FingerTemplate result;
  // Each byte is seed * 31 + i kept to 8 bits. For seed 2, byte 0 is 62 and byte 1 is 63. The
  // values wrap after 255, so each seed gives a distinct pattern for comparison.
  for (size_t i = 0; i < sizeof result.bytes; ++i) result.bytes[i] = static_cast<uint8_t>(seed * 31 + i);
  return result;
}

class ExportTest : public VeyractlTest {
 protected:
  std::string File(const std::string& name) const { return Scratch() + "/" + name; }

  // Names a spreadsheet must quote, a user without a directory record, a
  // user with three fingers, and another reader's user that must stay out.
  void FillReader() {
    Add("Front door", 4);
    WithStore([](CRecordStore& store) {
      ASSERT_EQ(store.AddEnrollUser(4, 7), STORE_OK);
      // A card number close to the 32-bit limit, to catch narrowing on the way through export and
      // import.
      ASSERT_EQ(store.SetEnrollCard(4, 7, 4000000001u), STORE_OK);
      for (uint8_t finger = 0; finger < 3; ++finger)
        ASSERT_EQ(store.AddTemplate(4, 7, finger, 5, Pattern(finger)), STORE_OK);
      ASSERT_EQ(store.AddEnrollUser(4, 12), STORE_OK);
      // User 12 has a single finger, number 1, at level 2. No PutUserName is made for it, so it
      // has no directory record.
      ASSERT_EQ(store.AddTemplate(4, 12, 1, 2, Pattern(9)), STORE_OK);
      ASSERT_EQ(store.AddEnrollUser(4, 3), STORE_OK);
      ASSERT_EQ(store.SetEnrollCard(4, 3, 55), STORE_OK);
      // Device 9 is not registered, so its user 8 must not appear in any export of device 4.
      ASSERT_EQ(store.AddEnrollUser(9, 8), STORE_OK);
      ASSERT_EQ(store.PutUserName(7, u"Berg, \"Anna\""), STORE_OK);
      ASSERT_EQ(store.PutUserName(3, u"Jörg Müller"), STORE_OK);
    });
  }

  // Leaves an empty store with device 4 registered again.
  void EmptyStore() {
    // Removes every store and settings file, so the import below starts from nothing but the
    // registration of device 4.
    std::filesystem::remove_all(DataDirectory());
    Add("Front door", 4);
  }
};

TEST_F(ExportTest, ExportImportIntoAnEmptyStoreExportGivesTheSameFile) {
  FillReader();
  for (const char* name : {"users.json", "users.csv"}) {
    SCOPED_TRACE(name);
    const std::string first = File(std::string("first-") + name);
    const std::string second = File(std::string("second-") + name);
    nlohmann::json exported = RunJson({"export", "--device", "4", first, "--json"});
    // Three users: 3, 7 and 12 on device 4, with user 8 of device 9 left out.
    EXPECT_EQ(exported["users"], 3);
    EmptyStore();
    nlohmann::json imported = RunJson({"import", first, "--json"});
    EXPECT_EQ(imported["users"], 3);
    ASSERT_EQ(Run({"export", "--device", "4", second}).exitCode, 0);
    // Byte for byte: order, quoting and every field survived the empty store.
    EXPECT_EQ(Slurp(second), Slurp(first));
    if (std::string(name) == "users.json") {
      // Templates, levels and the user without a name made the trip.
      WithStore([](CRecordStore& store) {
        FingerTemplate stored;
        ASSERT_EQ(store.GetTemplate(4, 7, 2, stored), STORE_OK);
        EXPECT_TRUE(std::equal(std::begin(stored.bytes), std::end(stored.bytes), Pattern(2).bytes));
        EnrollHeader header;
        ASSERT_EQ(store.GetEnrollHeader(4, 12, header), STORE_OK);
        EXPECT_EQ(header.level, 2);
        // The import stores user 12's enrolment but creates no directory record for it.
        EXPECT_FALSE(store.UserExists(12));
      });
      nlohmann::json document = nlohmann::json::parse(Slurp(first));
      // users[1] is user 7, since the users come out ordered by id as 3, 7, 12.
      EXPECT_EQ(document["users"][1]["name"], "Berg, \"Anna\"");
      EXPECT_EQ(document["users"][1]["fingers"].size(), 3u);
      std::filesystem::remove_all(DataDirectory());
      // The JSON import left the store without device 9's user, so it is refilled before the CSV
      // export.
      FillReader();  // the CSV round trip starts from the full reader again
    }
  }
  // The CSV has CRLF line ends and no fingers. Quotes in a name are doubled inside a quoted field,
  // and user 12 has an empty name and card.
  EXPECT_EQ(Slurp(File("first-users.csv")),
            "DeviceID,UserID,Name,CardID\r\n"
            "4,3,Jörg Müller,55\r\n"
            "4,7,\"Berg, \"\"Anna\"\"\",4000000001\r\n"
            "4,12,,\r\n");
}

TEST_F(ExportTest, ABadFileNamesItsFaultAndChangesNothing) {
  FillReader();
  ASSERT_EQ(Run({"export", "--device", "4", File("good.json")}).exitCode, 0);
  const std::string good = Slurp(File("good.json"));
  nlohmann::json shortTemplate = nlohmann::json::parse(good);
  std::string encoded = shortTemplate["users"][1]["fingers"][1]["template"];
  // Cutting 4 base64 characters drops 3 bytes, so 498 becomes 495, as the expected message says.
  shortTemplate["users"][1]["fingers"][1]["template"] = encoded.substr(0, encoded.size() - 4);
  // The first user is valid: refusing at the second must not leave the first stored.
  shortTemplate["users"][0]["name"] = "Changed";
  std::string brokenLine = good;
  // Dropping the comma after "deviceId": 4 breaks the JSON, and the message must name the line.
  brokenLine.replace(brokenLine.find("\"deviceId\": 4,"), 14, "\"deviceId\": 4");

  struct Case {
    const char* file;
    std::string content;
    const char* message;
  } cases[] = {
      {"short.json", shortTemplate.dump(2), "users[1] (user 7): the template of finger 1 is 495 bytes, not 498"},
      {"broken.json", brokenLine, "line 5: not valid JSON"},
      {"not-base64.json",
       [&] {
         nlohmann::json d = nlohmann::json::parse(good);
         // The message names the stored finger number 1, not the array position 0.
         d["users"][2]["fingers"][0]["template"] = "@@@@";
         return d.dump();
       }(),
       "users[2] (user 12): the template of finger 1 is not base64 text"},
      {"broken.csv", "DeviceID,UserID,Name,CardID\r\n4,3,Changed,55\r\n4,x7,Anna,\r\n", "line 3: UserID must be"},
      {"quote.csv", "DeviceID,UserID,Name,CardID\r\n4,3,\"Open,55\r\n", "line 2: expected 4 fields"},
      {"twice.csv", "DeviceID,UserID,Name,CardID\r\n4,3,A,\r\n4,3,B,\r\n", "line 3: user 3 appears twice"},
      {"header.csv", "UserID,Name\r\n3,A\r\n", "line 1: the first line must be"},
      {"long.csv", "DeviceID,UserID,Name,CardID\r\n4,3," + std::string(32, 'n') + ",\r\n",
       "line 2: the name is longer than 31 characters"},
  };
  // Every bad file exits 1, names its fault and says nothing was imported. An export after it must
  // still equal the good file, which proves the store is unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Spit(File(c.file), c.content);
    VeyractlRun run = Run({"import", File(c.file)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Nothing was imported."), std::string::npos) << run.err;
    ASSERT_EQ(Run({"export", "--device", "4", File("after.json")}).exitCode, 0);
    EXPECT_EQ(Slurp(File("after.json")), good);
  }
}

TEST_F(ExportTest, ImportNeedsARegisteredReaderAndCanMoveUsersToAnother) {
  FillReader();
  ASSERT_EQ(Run({"export", "--device", "4", File("users.json")}).exitCode, 0);
  VeyractlRun unregistered = Run({"import", File("users.json"), "--device", "6"});
  EXPECT_EQ(unregistered.exitCode, 1);
  EXPECT_NE(unregistered.err.find("Please Select Device"), std::string::npos) << unregistered.err;
  // Export also refuses a reader that is not registered.
  EXPECT_EQ(Run({"export", "--device", "6", File("none.json")}).exitCode, 1);

  Add("Back door", 6);
  // --device moves the file's users onto reader 6, whatever device the file names.
  ASSERT_EQ(Run({"import", File("users.json"), "--device", "6"}).exitCode, 0);
  nlohmann::json moved = RunJson({"users", "6", "--json"});
  ASSERT_EQ(moved["users"].size(), 3u);
  EXPECT_EQ(moved["users"][1]["name"], "Berg, \"Anna\"");
  // fp1 reports user 7's finger 1, which came across with the templates.
  EXPECT_EQ(moved["users"][1]["fp1"], true);
}

}  // namespace
