// The bytes in the files, read and written from outside the store with the
// Berkeley DB tools, so that files stay exchangeable with other programs.
#include <cstring>
#include <fstream>

#include "store/record_values.h"
#include "store_fixture.h"

namespace {

using FileLayoutTest = StoreTest;

// Joins byte strings in order, to assemble expected values field by field.
ByteString Concat(std::initializer_list<ByteString> parts) {
  ByteString all;
  for (const ByteString& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Writes each UTF-16 unit low byte first into a zero-filled field of units code units, by default
// 32 units or 64 bytes. For example, u"Bo" gives 42 00 6F 00 followed by 60 zero bytes.
ByteString Utf16Field(std::u16string_view text, size_t units = 32) {
  ByteString bytes(units * 2, 0);
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(text[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
  return bytes;
}

TEST_F(FileLayoutTest, DeviceRecordBytes) {
  DeviceRecord record = MakeDevice(17, u"Gate \u00e9");
  record.linkMode = 1;
  record.comPort = 3;
  std::memcpy(record.password, "secret", 6);
  record.registeredBy = 4;
  record.detectThreshold = 2;
  record.firmwareVersion = 0x01020304;
  record.userCount = 0x0102;
  record.cardCount = 0x0304;
  record.deviceInfo.indicator = 1;
  record.deviceInfo.reserved[9] = 0xEE;
  ASSERT_FALSE(store.PutDevice(17, record));

  // The device value is 132 bytes: the name field at 0 to 63, single-byte settings after it, and
  // the password from 66. Multi-byte numbers are stored low byte first, so firmwareVersion
  // 0x01020304 becomes 04 03 02 01 at 84.
  ByteString expected(132, 0);
  ByteString name = Utf16Field(u"Gate \u00e9");
  std::copy(name.begin(), name.end(), expected.begin());
  expected[64] = 1;
  expected[65] = 3;
  std::memcpy(&expected[66], "secret", 6);
  expected[80] = 4;
  expected[81] = 2;
  expected[84] = 0x04, expected[85] = 0x03, expected[86] = 0x02, expected[87] = 0x01;
  expected[100] = 0x02, expected[101] = 0x01;
  expected[106] = 0x04, expected[107] = 0x03;
  expected[112] = 5;   // baud-rate code
  expected[113] = 17;  // device id
  // indicator lands at 121 and reserved[9] at 131, the last byte of the value.
  expected[121] = 1;
  expected[131] = 0xEE;

  auto records = DumpFile(Path("DeviceInfo.db"));
  ASSERT_EQ(records.size(), 1u);
  // The key is the single id byte.
  EXPECT_EQ(records[0].first, ByteString{17});
  // Comparing hex strings makes a mismatch print both values readably.
  EXPECT_EQ(BytesToHex(records[0].second), BytesToHex(expected));
}

TEST_F(FileLayoutTest, UserRecordBytes) {
  ASSERT_EQ(store.PutUserName(0x01020304, u"Bo"), STORE_OK);
  const ByteString photo = {0xFF, 0xD8, 0xFF, 0xE0, 0x00};
  ASSERT_EQ(store.PutUserPhoto(0x01020304, photo.data(), photo.size()), STORE_OK);

  auto records = DumpFile(Path("Emp.db"));
  ASSERT_EQ(records.size(), 1u);
  // The user key is the 32-bit id low byte first, so 0x01020304 is stored as 04 03 02 01.
  EXPECT_EQ(records[0].first, (ByteString{0x04, 0x03, 0x02, 0x01}));
  // The value is the id again, the 64-byte name field and the photo length, a fixed 72 bytes,
  // followed by the photo bytes.
  EXPECT_EQ(BytesToHex(records[0].second),
            BytesToHex(Concat({LittleEndian(0x01020304), Utf16Field(u"Bo"), LittleEndian(5), photo})));
}

TEST_F(FileLayoutTest, EnrolmentRecordBytes) {
  ASSERT_EQ(store.AddEnrollUser(200, 70000), STORE_OK);
  ASSERT_EQ(store.SetEnrollCard(200, 70000, 0xA1B2C3D4), STORE_OK);
  const FingerTemplate fp1 = PatternTemplate(1);
  const FingerTemplate fp0 = PatternTemplate(2);
  ASSERT_EQ(store.AddTemplate(200, 70000, 1, 0x31, fp1), STORE_OK);
  ASSERT_EQ(store.AddTemplate(200, 70000, 0, 0x30, fp0), STORE_OK);

  auto records = DumpFile(Path("EnrollData.db"));
  ASSERT_EQ(records.size(), 1u);
  // The enrolment key is 8 bytes: the device byte padded to four bytes, then the user id low byte
  // first.
  const ByteString key = Concat({ByteString{200, 0, 0, 0}, LittleEndian(70000)});
  EXPECT_EQ(records[0].first, key);
  // The 20-byte header repeats the key, then holds a four-byte level (0x30 from the last add), the
  // card id, and four flag bytes with fingers 0 and 1 set.
  const ByteString header =
      Concat({key, ByteString{0x30, 0, 0, 0}, LittleEndian(0xA1B2C3D4), ByteString{1, 1, 0, 0}});
  EXPECT_EQ(BytesToHex(records[0].second),
            BytesToHex(Concat({header, ByteString{1}, BytesOf(fp1), ByteString{0}, BytesOf(fp0)})));
}

// A dump written by hand, loaded with db5.3_load, read by the store.
TEST(FileLayoutFromOutside, HandWrittenFilesAreReadByTheStore) {
  const std::string dir = MakeTempDirectory();
  // Writes the records as a bytevalue text dump, each hex key and value on its own line led by a
  // space. It then loads the dump into a btree file with db5.3_load and fails on a nonzero exit
  // status.
  auto load = [&](const char* file, const std::vector<std::pair<ByteString, ByteString>>& records) {
    std::ofstream dump(dir + "dump.txt");
    dump << "VERSION=3\nformat=bytevalue\ntype=btree\nHEADER=END\n";
    for (const auto& [key, value] : records)
      dump << ' ' << BytesToHex(key) << "\n " << BytesToHex(value) << '\n';
    dump << "DATA=END\n";
    dump.close();
    int status = -1;
    RunCommand("db5.3_load -f '" + dir + "dump.txt' '" + dir + file + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << file;
  };

  ByteString device(132, 0);
  ByteString name = Utf16Field(u"Hall");
  std::copy(name.begin(), name.end(), device.begin());
  // Only the name and the id byte at 113 are set; every other byte is zero.
  device[113] = 42;
  load("DeviceInfo.db", {{ByteString{42}, device}});

  const ByteString photo = {1, 2, 3};
  // User 256 is stored with key 00 01 00 00 and user 1 with 01 00 00 00. Keys compare byte by
  // byte, so 256 is iterated first.
  load("Emp.db",
       {{LittleEndian(256), Concat({LittleEndian(256), Utf16Field(u"Eve"), LittleEndian(3), photo})},
        {LittleEndian(1), Concat({LittleEndian(1), Utf16Field(u"Al"), LittleEndian(0)})}});

  const FingerTemplate fp2 = PatternTemplate(5);
  const ByteString key = Concat({ByteString{42, 0, 0, 0}, LittleEndian(256)});
  // Level 9, card 77, and only finger 2 flagged, with one entry led by finger byte 2.
  load("EnrollData.db", {{key, Concat({key, ByteString{9, 0, 0, 0}, LittleEndian(77), ByteString{0, 0, 1, 0},
                                       ByteString{2}, BytesOf(fp2)})}});

  CRecordStore store;
  ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  uint8_t id = 0;
  EXPECT_EQ(store.FindDeviceByName(u"Hall", id), STORE_OK);
  EXPECT_EQ(id, 42);

  UserRecord user;
  ASSERT_TRUE(store.FirstUser(user));
  EXPECT_EQ(user.userId, 256u) << "lowest byte first";
  EXPECT_EQ(NameFieldText(user.name), u"Eve");
  ASSERT_TRUE(store.NextUser(user));
  EXPECT_EQ(NameFieldText(user.name), u"Al");
  // GetUserPhoto hands back a buffer that the caller frees with delete[].
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  ASSERT_EQ(store.GetUserPhoto(256, bytes, length), STORE_OK);
  EXPECT_EQ(ByteString(bytes, bytes + length), photo);
  delete[] bytes;

  EnrollHeader header;
  ASSERT_EQ(store.GetEnrollHeader(42, 256, header), STORE_OK);
  EXPECT_EQ(header.level, 9);
  EXPECT_EQ(header.cardId, 77u);
  FingerTemplate read;
  ASSERT_EQ(store.GetTemplate(42, 256, 2, read), STORE_OK);
  EXPECT_EQ(std::memcmp(read.bytes, fp2.bytes, sizeof read.bytes), 0);
  store.Close();
  // This test has no fixture, so it closes the store and removes its directory itself.
  std::filesystem::remove_all(dir);
}

// Records written elsewhere that break their own layout are refused, not read past.
TEST(FileLayoutFromOutside, MalformedValuesGiveErrorsNotOverreads) {
  const std::string dir = MakeTempDirectory();
  std::ofstream dump(dir + "dump.txt");
  dump << "VERSION=3\nformat=bytevalue\ntype=btree\nHEADER=END\n";
  // photo length 1000 but only 2 photo bytes; then a header cut at 10 bytes
  dump << ' ' << BytesToHex(LittleEndian(1)) << "\n "
       << BytesToHex(Concat({LittleEndian(1), Utf16Field(u"x"), LittleEndian(1000), ByteString{1, 2}}))
       << '\n';
  // User 2's value is ten zero bytes, far shorter than the 72-byte fixed part.
  dump << ' ' << BytesToHex(LittleEndian(2)) << "\n " << BytesToHex(ByteString(10, 0)) << '\n';
  dump << "DATA=END\n";
  dump.close();
  int status = -1;
  RunCommand("db5.3_load -f '" + dir + "dump.txt' '" + dir + "Emp.db' 2>&1", &status);
  ASSERT_EQ(status, 0);

  CRecordStore store;
  ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  // The stored length of 1000 exceeds the two photo bytes present. The store returns STORE_ERROR
  // and leaves the pointer null.
  EXPECT_EQ(store.GetUserPhoto(1, bytes, length), STORE_ERROR);
  EXPECT_EQ(bytes, nullptr);
  UserRecord user;
  EXPECT_EQ(store.GetUser(2, user), STORE_ERROR);
  // Both writes to user 2 are expected to fail against its short stored value.
  EXPECT_EQ(store.PutUserName(2, u"y"), STORE_ERROR);
  EXPECT_EQ(store.PutUserPhoto(2, bytes, 0), STORE_ERROR);
  store.Close();
  std::filesystem::remove_all(dir);
}

// What salvage keeps of a damaged file: only a key and a value that fit the
// file's layout make a record; anything else would be invented.
TEST(FileLayoutOfValues, SalvageKeepsOnlyValuesThatFitTheirFile) {
  // Repeats copies the key into the value's first bytes, as a well-formed value does. OtherDevice
  // and OtherUser flip one bit of the device or user copy.
  enum Header { Repeats, OtherDevice, OtherUser };
  struct Case {
    const char* file;
    size_t keySize;
    size_t valueSize;
    Header header;
    bool fits;
  };
  // Device values fit only at exactly 132 bytes with a 1-byte key. User values need a 4-byte key
  // and at least 72 bytes. Enrolment values need an 8-byte key and 20 bytes plus whole 499-byte
  // entries, so 20 + 498 and 20 + 500 fail. An unknown file fits nothing.
  const Case cases[] = {
      {"DeviceInfo.db", 1, 132, Repeats, true},
      {"DeviceInfo.db", 1, 131, Repeats, false},
      {"DeviceInfo.db", 1, 133, Repeats, false},
      {"DeviceInfo.db", 1, 0, Repeats, false},
      {"DeviceInfo.db", 4, 132, Repeats, false},
      {"Emp.db", 4, 72, Repeats, true},
      {"Emp.db", 4, 72 + 2500, Repeats, true},
      {"Emp.db", 4, 71, Repeats, false},
      {"Emp.db", 1, 72, Repeats, false},
      {"EnrollData.db", 8, 20, Repeats, true},
      {"EnrollData.db", 8, 20 + 499, Repeats, true},
      {"EnrollData.db", 8, 20 + 3 * 499, Repeats, true},
      {"EnrollData.db", 8, 20 + 498, Repeats, false},
      {"EnrollData.db", 8, 20 + 500, Repeats, false},
      {"EnrollData.db", 8, 19, Repeats, false},
      {"EnrollData.db", 8, 20, OtherDevice, false},
      {"EnrollData.db", 8, 20 + 499, OtherUser, false},
      {"EnrollData.db", 4, 20, Repeats, false},
      {"Other.db", 1, 132, Repeats, false},
  };
  const ByteString enrolKey = {7, 0, 0, 0, 0x10, 0x20, 0x30, 0x40};
  for (const Case& c : cases) {
    ByteString key(enrolKey.begin(), enrolKey.begin() + c.keySize);
    ByteString value(c.valueSize, 0);
    // In values of 8 bytes or more, byte 0 copies the key's device byte, and for 8-byte keys bytes
    // 4 to 7 copy the user id. Shorter values stay all zero.
    if (value.size() >= 8) {
      value[0] = key[0];
      if (key.size() == 8) std::copy(key.begin() + 4, key.end(), value.begin() + 4);
      if (c.header == OtherDevice) value[0] ^= 1;
      if (c.header == OtherUser) value[7] ^= 1;
    }
    // The record kind is taken from the file name, so the same bytes can fit one file and not
    // another.
    EXPECT_EQ(FitsValue(RecordKindOf(c.file), key, value), c.fits)
        << c.file << " key " << c.keySize << " value " << c.valueSize << " header " << c.header;
  }
}

}  // namespace
