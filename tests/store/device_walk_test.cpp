// One reader's enrolment headers by key range.
#include <db_cxx.h>

#include <cstring>
#include <vector>

#include "store_fixture.h"

namespace {

// Includes 255 so the walk is checked at the top id byte. The empty devices tested later (0, 4,
// 128, 254) sit between and around these.
constexpr uint8_t DEVICES[] = {1, 2, 3, 255};
// Every byte of the id differs between users, so the little-endian key order
// is not the numeric order and any byte the walk got wrong would show.
constexpr uint32_t USERS[] = {0x01020304, 0xFF000001, 0x00FF0100, 0x7F80FE02, 1, 0x00000100};

class DeviceWalkTest : public StoreTest {
 protected:
  // Gives each device one record per user, with id user ^ device and card user + device. For
  // example, device 2 and user 0x01020304 give id 0x01020306 and card 0x01020306. Only users with
  // the low bit set also get a finger 1 template at level 3.
  void Fill() {
    for (uint8_t device : DEVICES)
      for (uint32_t user : USERS) {
        ASSERT_EQ(store.AddEnrollUser(device, user ^ device), STORE_OK);
        ASSERT_EQ(store.SetEnrollCard(device, user ^ device, user + device), STORE_OK);
        if (user & 1) {
          ASSERT_EQ(store.AddTemplate(device, user ^ device, 1, 3, PatternTemplate(device)), STORE_OK);
        }
      }
  }

  // The full iteration, filtered by device: what the walk must equal.
  std::vector<EnrollHeader> Filtered(uint8_t device) {
    std::vector<EnrollHeader> headers;
    EnrollHeader header;
    // Walks the whole table and keeps the headers of one device in iteration order.
    for (bool more = store.FirstEnroll(header); more; more = store.NextEnroll(header))
      if (header.deviceId == device) headers.push_back(header);
    return headers;
  }

  // Writes a record straight into the file, as another program would.
  void PutRaw(const EnrollKey& key, const ByteString& value) {
    // The store is closed around the direct write and then reopened from the same directory. Later
    // store calls therefore read the file with the raw record in it.
    store.Close();
    Db db(nullptr, DB_CXX_NO_EXCEPTIONS);
    ASSERT_EQ(db.open(nullptr, Path("EnrollData.db").c_str(), nullptr, DB_BTREE, 0, 0), 0);
    // Dbt takes non-const pointers, hence the const_casts. The raw bytes of the key struct become
    // the key on disk.
    Dbt k(const_cast<EnrollKey*>(&key), sizeof key);
    Dbt v(const_cast<uint8_t*>(value.data()), static_cast<uint32_t>(value.size()));
    ASSERT_EQ(db.put(nullptr, &k, &v, 0), 0);
    ASSERT_EQ(db.close(0), 0);
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  }
};

bool SameHeaders(const std::vector<EnrollHeader>& a, const std::vector<EnrollHeader>& b) {
  // memcmp over the whole arrays requires every byte of every header to match. The empty check
  // keeps memcmp from getting a possibly null data pointer.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

TEST_F(DeviceWalkTest, ExactlyTheDevicesRecordsInKeyOrder) {
  Fill();
  for (uint8_t device : DEVICES) {
    SCOPED_TRACE(int(device));
    std::vector<EnrollHeader> walked;
    ASSERT_EQ(store.GetDeviceEnrolls(device, walked), STORE_OK);
    ASSERT_EQ(walked.size(), std::size(USERS));
    EXPECT_TRUE(SameHeaders(walked, Filtered(device)));
    // Undoing the xor with the device gives back the original user, whose card was set to that
    // user plus the device. This ties each header's card to its own record.
    for (const EnrollHeader& header : walked) EXPECT_EQ(header.cardId, (header.userId ^ device) + device);
  }
  for (uint8_t empty : {0, 4, 128, 254}) {
    // The vector starts with three entries, so an empty result shows GetDeviceEnrolls clears its
    // output rather than appending to it.
    std::vector<EnrollHeader> walked(3);
    EXPECT_EQ(store.GetDeviceEnrolls(empty, walked), STORE_OK) << int(empty);
    EXPECT_TRUE(walked.empty()) << int(empty);
  }
}

TEST_F(DeviceWalkTest, LeavesTheFullIterationWhereItWas) {
  Fill();
  EnrollHeader first, second;
  ASSERT_TRUE(store.FirstEnroll(first));
  std::vector<EnrollHeader> walked;
  // The walk runs between FirstEnroll and NextEnroll. NextEnroll still returning device 1 with a
  // different user shows the walk left the full iteration's position alone.
  ASSERT_EQ(store.GetDeviceEnrolls(255, walked), STORE_OK);
  ASSERT_TRUE(store.NextEnroll(second));
  EXPECT_EQ(first.deviceId, 1);
  EXPECT_EQ(second.deviceId, 1);
  EXPECT_NE(first.userId, second.userId);
}

TEST_F(DeviceWalkTest, AValueShorterThanItsHeaderIsAnErrorNeverReadPast) {
  Fill();
  EnrollKey key{};
  key.deviceId = 2;
  key.userId = 0x00000080;  // sorts among device 2's records
  // The value is the eight key bytes plus one byte, too short to hold a header.
  PutRaw(key, ByteString{2, 0, 0, 0, 0x80, 0, 0, 0, 9});
  std::vector<EnrollHeader> walked;
  EXPECT_EQ(store.GetDeviceEnrolls(2, walked), STORE_ERROR);
  // GetDeviceEnrolls reports STORE_ERROR yet still fills in the well-formed records of the device.
  EXPECT_EQ(walked.size(), std::size(USERS)) << "the sound records are still handed over";
  EXPECT_EQ(store.GetDeviceEnrolls(3, walked), STORE_OK) << "other readers are untouched";

  // Deleting the reader's records takes the short one too.
  store.DeleteDeviceEnrolls(2);
  // After DeleteDeviceEnrolls(2) the walk is clean again, and device 3 keeps all six of its
  // records.
  EXPECT_EQ(store.GetDeviceEnrolls(2, walked), STORE_OK);
  EXPECT_TRUE(walked.empty());
  EXPECT_EQ(Filtered(3).size(), std::size(USERS));
}

TEST_F(DeviceWalkTest, UserHeaderIsReadWithoutItsPhoto) {
  ASSERT_EQ(store.PutUserName(5, u"Anna"), STORE_OK);
  std::vector<uint8_t> photo(50000, 0xAB);
  ASSERT_EQ(store.PutUserPhoto(5, photo.data(), photo.size()), STORE_OK);
  UserRecord header;
  ASSERT_EQ(store.GetUser(5, header), STORE_OK);
  EXPECT_EQ(NameFieldText(header.name), u"Anna");
  // GetUser fills photoLength with the stored 50000 while reading only the header. An unknown user
  // gives STORE_NO_RECORD.
  EXPECT_EQ(header.photoLength, photo.size());
  EXPECT_EQ(store.GetUser(6, header), STORE_NO_RECORD);
}

}  // namespace
