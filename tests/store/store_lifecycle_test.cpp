/*
 * Exercises opening and closing CRecordStore on real files in a fresh temporary directory: a first
 * start creates three files that db5.3_verify accepts, a file that cannot be opened leaves the
 * whole store closed, records survive a close and reopen, and a directory name beyond ASCII works.
 * ClosedStoreTest opens nothing in SetUp, so each test can put obstacles in the directory before
 * its own Open. ExpectEveryOperationFails records what a closed store answers, and the closed
 * answers differ by family: device writes and DeleteEnroll answer true, while user and enrolment
 * calls answer STORE_ERROR.
 */
#include <sys/stat.h>

#include <fstream>
#include <random>

#include "store_fixture.h"

namespace {

// Unlike StoreTest, no store is opened here, so each test chooses what lies in the directory
// before Open and owns the store it opens.
class ClosedStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = MakeTempDirectory(); }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps teardown from throwing if a test has already removed or
    // replaced the directory.
    std::filesystem::remove_all(dir, ignored);
  }
  std::string dir;
};

// What every operation answers when the files are not open.
void ExpectEveryOperationFails(CRecordStore& store) {
  DeviceRecord device = MakeDevice(1, u"d");
  UserRecord user;
  EnrollHeader header;
  FingerTemplate fingerTemplate = PatternTemplate(0);
  uint8_t id = 0;
  uint8_t* photo = nullptr;
  uint32_t length = 0;
  const uint8_t photoByte = 1;

  // The device writers answer true on failure; on an open store PutDevice answers false when it
  // stores, as ReopeningKeepsTheRecords asserts.
  EXPECT_TRUE(store.PutDevice(1, device));
  EXPECT_TRUE(store.UpdateDevice(1, device));
  EXPECT_TRUE(store.DeleteDevice(1));
  EXPECT_EQ(store.GetDevice(1, &device), STORE_ERROR);
  EXPECT_FALSE(store.DeviceExists(1));
  EXPECT_FALSE(store.FirstDevice(device));
  EXPECT_FALSE(store.NextDevice(device));
  EXPECT_EQ(store.FindDeviceByName(u"d", id), STORE_NO_DEVICE);
  EXPECT_FALSE(store.DeviceNameExists(u"d"));

  // STORE_ERROR here is distinct from STORE_NO_RECORD, which an open but empty store gives for the
  // same lookups in FirstStartCreatesThreeEmptyFiles.
  EXPECT_EQ(store.PutUserName(1, u"u"), STORE_ERROR);
  EXPECT_EQ(store.PutUserPhoto(1, &photoByte, 1), STORE_ERROR);
  EXPECT_EQ(store.DeleteUserRecord(1), STORE_ERROR);
  EXPECT_EQ(store.DeleteUserPhoto(1), STORE_ERROR);
  EXPECT_EQ(store.GetUser(1, user), STORE_ERROR);
  EXPECT_EQ(store.GetUserPhoto(1, photo, length), STORE_ERROR);
  // A failed read must leave the pointer null, so the caller has no buffer to free.
  EXPECT_EQ(photo, nullptr);
  EXPECT_FALSE(store.UserExists(1));
  EXPECT_FALSE(store.FirstUser(user));
  EXPECT_FALSE(store.NextUser(user));

  EXPECT_EQ(store.AddEnrollUser(1, 1), STORE_ERROR);
  EXPECT_EQ(store.SetEnrollCard(1, 1, 1), STORE_ERROR);
  EXPECT_EQ(store.AddTemplate(1, 1, 0, 0, fingerTemplate), STORE_ERROR);
  EXPECT_EQ(store.GetEnrollHeader(1, 1, header), STORE_ERROR);
  EXPECT_EQ(store.GetTemplate(1, 1, 0, fingerTemplate), STORE_ERROR);
  EXPECT_TRUE(store.DeleteEnroll(1, 1));
  EXPECT_FALSE(store.FirstEnroll(header));
  EXPECT_FALSE(store.NextEnroll(header));
  // These two return nothing; the test only requires that they run on closed files without
  // crashing.
  store.ChangeEnrollDevice(1, 2);
  store.DeleteDeviceEnrolls(1);
  EXPECT_TRUE(store.CloseUserCursor());
  EXPECT_TRUE(store.CloseEnrollCursor());
  EXPECT_TRUE(store.CloseDeviceCursor());
}

TEST_F(ClosedStoreTest, FirstStartCreatesThreeEmptyFiles) {
  CRecordStore store;
  ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  for (const char* name : {"Emp.db", "DeviceInfo.db", "EnrollData.db"}) {
    EXPECT_TRUE(VerifyFile(dir + name)) << name;
    struct stat info;
    ASSERT_EQ(stat((dir + name).c_str(), &info), 0);
    // 0002 is the write permission for others; any other mode bits are allowed.
    EXPECT_EQ(info.st_mode & 0002, 0u) << "never world-writable";
  }
  DeviceRecord device;
  UserRecord user;
  EnrollHeader header;
  EXPECT_FALSE(store.FirstDevice(device));
  EXPECT_FALSE(store.FirstUser(user));
  EXPECT_FALSE(store.FirstEnroll(header));
  // An open empty store answers "not found" codes rather than STORE_ERROR, which is how callers
  // tell empty from closed.
  EXPECT_EQ(store.GetDevice(1, &device), STORE_NO_DEVICE);
  EXPECT_EQ(store.GetUser(1, user), STORE_NO_RECORD);
  EXPECT_EQ(store.GetEnrollHeader(1, 1, header), STORE_NO_RECORD);
  store.Close();
  store.Close();  // a second Close does nothing
  EXPECT_FALSE(store.IsOpen());
}

TEST_F(ClosedStoreTest, OperationsBeforeOpenFail) {
  CRecordStore store;
  ExpectEveryOperationFails(store);
}

// A directory named Emp.db cannot be opened as a database file, so Open returns 1, and the two
// files checked below must still be absent afterwards.
TEST_F(ClosedStoreTest, EmpDbThatCannotBeOpenedStopsOpen) {
  std::filesystem::create_directory(dir + "Emp.db");
  CRecordStore store;
  EXPECT_EQ(store.Open(FromUtf8(dir)), 1);
  EXPECT_FALSE(store.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(dir + "DeviceInfo.db")) << "files after the failure are not opened";
  EXPECT_FALSE(std::filesystem::exists(dir + "EnrollData.db"));
  ExpectEveryOperationFails(store);
}

// The failing file here is EnrollData.db, so any files already opened must be closed again for
// every operation to fail.
TEST_F(ClosedStoreTest, LaterFileThatCannotBeOpenedClosesTheEarlierOnes) {
  std::filesystem::create_directory(dir + "EnrollData.db");
  CRecordStore store;
  EXPECT_EQ(store.Open(FromUtf8(dir)), 1);
  ExpectEveryOperationFails(store);
}

// The fixed seed makes the 16384 garbage bytes the same on every run; each pass rebuilds the
// directory so that exactly one file is garbage and the others are absent.
TEST_F(ClosedStoreTest, FileOfRandomBytesIsRefusedCleanly) {
  std::mt19937 random(7);
  for (const char* name : {"Emp.db", "DeviceInfo.db", "EnrollData.db"}) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    std::ofstream out(dir + name, std::ios::binary);
    for (int i = 0; i < 16384; ++i) out.put(static_cast<char>(random()));
    out.close();
    CRecordStore store;
    EXPECT_EQ(store.Open(FromUtf8(dir)), 1);
    ExpectEveryOperationFails(store);
  }
}

TEST_F(ClosedStoreTest, ReopeningKeepsTheRecords) {
  {
    CRecordStore store;
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
    ASSERT_FALSE(store.PutDevice(9, MakeDevice(9, u"nine")));
    ASSERT_EQ(store.PutUserName(9, u"user nine"), STORE_OK);
  }  // the destructor closes
  EXPECT_FALSE(std::filesystem::exists(dir + "RecordStore.open")) << "a clean end leaves no note";
  CRecordStore store;
  ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  // The note file exists while a store is open and is gone after a clean close, as checked just
  // above.
  EXPECT_TRUE(std::filesystem::exists(dir + "RecordStore.open"));
  EXPECT_TRUE(store.DeviceNameExists(u"nine"));
  EXPECT_TRUE(store.UserExists(9));
}

TEST_F(ClosedStoreTest, DirectoryWithNonAsciiName) {
  // The name carries multibyte UTF-8 characters, passed to Open through FromUtf8.
  const std::string named = dir + "Zugriff \xc3\xa4\xe2\x82\xac/";
  std::filesystem::create_directory(named);
  CRecordStore store;
  ASSERT_EQ(store.Open(FromUtf8(named)), 0);
  ASSERT_EQ(store.PutUserName(1, u"x"), STORE_OK);
  // One stored user yields exactly one dumped record, which shows the file was written inside the
  // named directory.
  EXPECT_EQ(DumpFile(named + "Emp.db").size(), 1u);
}

}  // namespace
