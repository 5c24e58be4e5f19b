/*
 * Exercises user records in Emp.db: a name and an optional photo kept in one record, the name
 * length limit, refusal of oversized photo lengths, and iteration order. Dumped value sizes show
 * the layout: a 72-byte header plus the photo bytes, so a 5000-byte photo gives 5072 and no photo
 * gives 72. ReadPhoto frees the buffer GetUserPhoto returns and hands back the bytes together with
 * the result code.
 */
#include <cstring>
#include <memory>

#include "store_fixture.h"

namespace {

using UserRecordsTest = StoreTest;

ByteString Photo(size_t size, uint8_t seed) {
  ByteString bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 13);
  return bytes;
}

ByteString ReadPhoto(CRecordStore& store, uint32_t userId, uint8_t* result) {
  uint8_t* photo = nullptr;
  uint32_t length = 0;
  *result = store.GetUserPhoto(userId, photo, length);
  // The buffer is owned before it is copied, so it is freed on every path, including when it is
  // null.
  std::unique_ptr<uint8_t[]> owned(photo);
  return photo ? ByteString(photo, photo + length) : ByteString();
}

TEST_F(UserRecordsTest, NameAndPhotoLifecycle) {
  EXPECT_FALSE(store.UserExists(42));
  // A photo cannot be stored for a user with no name record.
  EXPECT_EQ(store.PutUserPhoto(42, Photo(10, 1).data(), 10), STORE_NO_RECORD);
  ASSERT_EQ(store.PutUserName(42, u"Ann"), STORE_OK);
  EXPECT_TRUE(store.UserExists(42));

  uint8_t result;
  EXPECT_TRUE(ReadPhoto(store, 42, &result).empty());
  EXPECT_EQ(result, STORE_NO_PHOTO);

  const ByteString big = Photo(5000, 3);
  ASSERT_EQ(store.PutUserPhoto(42, big.data(), big.size()), STORE_OK);
  // Renaming keeps the photo.
  ASSERT_EQ(store.PutUserName(42, u"Ann Smith"), STORE_OK);
  EXPECT_EQ(ReadPhoto(store, 42, &result), big);
  EXPECT_EQ(result, STORE_OK);
  ASSERT_EQ(DumpFile(Path("Emp.db")).at(0).second.size(), 5072u);

  UserRecord header;
  ASSERT_EQ(store.GetUser(42, header), STORE_OK);
  EXPECT_EQ(header.userId, 42u);
  EXPECT_EQ(NameFieldText(header.name), u"Ann Smith");
  EXPECT_EQ(header.photoLength, 5000u);

  // A smaller photo replaces the larger one entirely.
  const ByteString small = Photo(100, 9);
  ASSERT_EQ(store.PutUserPhoto(42, small.data(), small.size()), STORE_OK);
  // 172 is 72 plus 100, so nothing of the 5000-byte photo remains after the replacement.
  EXPECT_EQ(DumpFile(Path("Emp.db")).at(0).second.size(), 172u);
  EXPECT_EQ(ReadPhoto(store, 42, &result), small);

  EXPECT_EQ(store.DeleteUserPhoto(42), STORE_OK);
  EXPECT_EQ(store.DeleteUserPhoto(42), STORE_NO_PHOTO);
  EXPECT_EQ(DumpFile(Path("Emp.db")).at(0).second.size(), 72u);

  EXPECT_EQ(store.DeleteUserRecord(42), STORE_OK);
  // Deleting a missing user answers STORE_ERROR, whereas GetUser and DeleteUserPhoto answer
  // STORE_NO_RECORD.
  EXPECT_EQ(store.DeleteUserRecord(42), STORE_ERROR);
  EXPECT_EQ(store.GetUser(42, header), STORE_NO_RECORD);
  EXPECT_EQ(store.DeleteUserPhoto(42), STORE_NO_RECORD);
  ReadPhoto(store, 42, &result);
  EXPECT_EQ(result, STORE_NO_RECORD);
}

TEST_F(UserRecordsTest, NameLengthLimits) {
  struct Case {
    size_t units;
    uint8_t expected;
  };
  // 31 UTF-16 units fit and 32 are refused; an empty name is accepted.
  for (Case c : {Case{0, STORE_OK}, Case{31, STORE_OK}, Case{32, STORE_ERROR}, Case{500, STORE_ERROR}}) {
    SCOPED_TRACE(c.units);
    const std::u16string name(c.units, u'n');
    // The name is reset every round so that a refused rename can be shown to leave "before" in
    // place.
    ASSERT_EQ(store.PutUserName(7, u"before"), STORE_OK);
    EXPECT_EQ(store.PutUserName(7, name), c.expected);
    UserRecord header;
    ASSERT_EQ(store.GetUser(7, header), STORE_OK);
    EXPECT_EQ(NameFieldText(header.name), c.expected == STORE_OK ? name : u"before");
    // Ids 8, 39, 40 and 508 are fresh for each case, so the same limit is checked on record
    // creation.
    EXPECT_EQ(store.PutUserName(8 + static_cast<uint32_t>(c.units), name) == STORE_OK, c.expected == STORE_OK)
        << "same limit for a new record";
  }
}

TEST_F(UserRecordsTest, PhotoBeyondTheEngineSizeIsRefused) {
  ASSERT_EQ(store.PutUserName(1, u"x"), STORE_OK);
  uint8_t byte = 0;
  // The length is checked before the bytes are touched.
  EXPECT_EQ(store.PutUserPhoto(1, &byte, size_t{UINT32_MAX}), STORE_ERROR);
  EXPECT_EQ(store.PutUserPhoto(1, &byte, size_t{1} << 33), STORE_ERROR);
  UserRecord header;
  ASSERT_EQ(store.GetUser(1, header), STORE_OK);
  EXPECT_EQ(header.photoLength, 0u);
}

TEST_F(UserRecordsTest, IterationFollowsTheLowestByteFirstAndSkipsPhotos) {
  const ByteString photo = Photo(300, 1);
  for (uint32_t id : {1u, 2u, 256u, 512u}) {
    ASSERT_EQ(store.PutUserName(id, u"u"), STORE_OK);
    ASSERT_EQ(store.PutUserPhoto(id, photo.data(), photo.size()), STORE_OK);
  }
  std::vector<uint32_t> ids;
  UserRecord header;
  for (bool more = store.FirstUser(header); more; more = store.NextUser(header)) {
    ids.push_back(header.userId);
    EXPECT_EQ(header.photoLength, 300u);
  }
  // Ordering by key bytes lowest byte first gives 256 (00 01 00 00), 512 (00 02 00 00), 1 (01 00
  // 00 00), then 2 (02 00 00 00).
  EXPECT_EQ(ids, (std::vector<uint32_t>{256, 512, 1, 2}));
}

}  // namespace
