/*
 * Tests the device table of CRecordStore: storing, reading, deleting, iterating, moving records
 * between id bytes, and finding them by name. PutDevice, UpdateDevice and DeleteDevice return
 * false on success and true on failure. GetDevice and FindDeviceByName return STORE_ status codes
 * instead. Each test starts from the StoreTest fixture's open store.
 */
#include <cstring>

#include "store_fixture.h"

namespace {

using DeviceRecordsTest = StoreTest;

// Calls FirstDevice and then NextDevice until one of them returns false, collecting each record's
// id byte, so the result is the store's iteration order.
std::vector<uint8_t> IteratedDeviceIds(CRecordStore& store) {
  std::vector<uint8_t> ids;
  DeviceRecord record;
  for (bool more = store.FirstDevice(record); more; more = store.NextDevice(record))
    ids.push_back(record.deviceInfo.deviceId);
  return ids;
}

TEST_F(DeviceRecordsTest, PutGetAndDeleteRoundTrip) {
  DeviceRecord record = MakeDevice(7, u"Front door");
  std::memcpy(record.password, "12345678901234", 14);  // fills the field, no terminator
  record.firmwareVersion = 0x01020304;
  record.deviceInfo.reserved[9] = 0xEE;
  ASSERT_FALSE(store.PutDevice(7, record));

  DeviceRecord read{};
  ASSERT_EQ(store.GetDevice(7, &read), STORE_OK);
  // The whole struct is compared with memcmp, so every byte must survive the round trip, including
  // the unterminated password and the reserved byte.
  EXPECT_EQ(std::memcmp(&read, &record, sizeof record), 0);
  EXPECT_EQ(store.GetDevice(7, nullptr), STORE_OK) << "a null buffer only asks whether it exists";
  EXPECT_TRUE(store.DeviceExists(7));

  EXPECT_FALSE(store.DeleteDevice(7));
  EXPECT_EQ(store.GetDevice(7, &read), STORE_NO_DEVICE);
  EXPECT_FALSE(store.DeviceExists(7));
  EXPECT_TRUE(store.DeleteDevice(7)) << "deleting a missing record is a failure";
}

TEST_F(DeviceRecordsTest, IterationFollowsTheIdByte) {
  // Ids are added in the order 200, 3, 17, so the expected 3, 17, 200 can only come from ordering
  // by id byte, not by insertion.
  for (uint8_t id : {200, 3, 17}) ASSERT_FALSE(store.PutDevice(id, MakeDevice(id, u"r")));
  EXPECT_EQ(IteratedDeviceIds(store), (std::vector<uint8_t>{3, 17, 200}));

  // A FirstDevice halfway through restarts the only iteration.
  DeviceRecord record;
  ASSERT_TRUE(store.FirstDevice(record));
  ASSERT_TRUE(store.NextDevice(record));
  ASSERT_TRUE(store.FirstDevice(record));
  EXPECT_EQ(record.deviceInfo.deviceId, 3);
}

TEST_F(DeviceRecordsTest, UpdateDeviceMovesTheRecordToItsIdByte) {
  ASSERT_FALSE(store.PutDevice(5, MakeDevice(5, u"old")));
  ASSERT_FALSE(store.UpdateDevice(5, MakeDevice(5, u"renamed")));
  DeviceRecord read;
  ASSERT_EQ(store.GetDevice(5, &read), STORE_OK);
  EXPECT_EQ(NameFieldText(read.name), u"renamed");

  // Updating key 5 with a record whose id is 7 removes the record at 5 and stores it at 7.
  // Iteration afterwards finds exactly one record.
  ASSERT_FALSE(store.UpdateDevice(5, MakeDevice(7, u"moved")));
  EXPECT_EQ(store.GetDevice(5, &read), STORE_NO_DEVICE);
  ASSERT_EQ(store.GetDevice(7, &read), STORE_OK);
  EXPECT_EQ(NameFieldText(read.name), u"moved");
  EXPECT_EQ(IteratedDeviceIds(store), (std::vector<uint8_t>{7}));
}

TEST_F(DeviceRecordsTest, NamesMatchExactlyAndCaseSensitively) {
  ASSERT_FALSE(store.PutDevice(1, MakeDevice(1, u"A")));
  ASSERT_FALSE(store.PutDevice(2, MakeDevice(2, u"a")));
  ASSERT_FALSE(store.PutDevice(3, MakeDevice(3, u"Lobby 2")));

  // Starting at 99 shows whether a lookup writes the out-parameter.
  uint8_t id = 99;
  EXPECT_EQ(store.FindDeviceByName(u"a", id), STORE_OK);
  EXPECT_EQ(id, 2);
  // "Lobby" is a prefix of "Lobby 2" and still is not found, so the whole name must match.
  EXPECT_EQ(store.FindDeviceByName(u"Lobby", id), STORE_NO_DEVICE);
  EXPECT_EQ(id, 2) << "left unchanged when not found";
  EXPECT_TRUE(store.DeviceNameExists(u"Lobby 2"));
  EXPECT_FALSE(store.DeviceNameExists(u"lobby 2"));
  EXPECT_FALSE(store.DeviceNameExists(u""));
}

TEST_F(DeviceRecordsTest, NameFieldWithoutTerminatorIsRefused) {
  DeviceRecord full = MakeDevice(4, u"");
  // Every code unit is set, so no zero terminator remains. Both PutDevice and UpdateDevice refuse
  // the record, and nothing is stored.
  for (auto& unit : full.name) unit = u'x';
  EXPECT_TRUE(store.PutDevice(4, full));
  EXPECT_TRUE(store.UpdateDevice(4, full));
  EXPECT_FALSE(store.DeviceExists(4));

  // A 31-unit name is accepted and found again.
  DeviceRecord longest = MakeDevice(4, std::u16string(31, u'y'));
  EXPECT_FALSE(store.PutDevice(4, longest));
  uint8_t id = 0;
  EXPECT_EQ(store.FindDeviceByName(std::u16string(31, u'y'), id), STORE_OK);
}

}  // namespace
