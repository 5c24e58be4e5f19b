/*
 * Tests the enrolment table of CRecordStore. Each record is keyed by a device byte and a 32-bit
 * user id, and holds a header with per-finger flags plus the finger templates added so far. The
 * tests cover template order and refusal, records that are absent, moving and deleting by device,
 * and deleting during iteration. Raw records written with PutRawRecord set up states the tests
 * need, and DumpFile reads the file's bytes back. TraceCapture collects the debug lines the store
 * emits during one test.
 */
#include <cstring>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "store_fixture.h"
#include "support/raw_record.h"

namespace {

using EnrollRecordsTest = StoreTest;

// A device and user pair with a defaulted ==, so whole iteration orders can be compared as
// vectors.
struct Pair {
  uint8_t device;
  uint32_t user;
  bool operator==(const Pair&) const = default;
};

std::vector<Pair> IteratedPairs(CRecordStore& store) {
  std::vector<Pair> pairs;
  EnrollHeader header;
  for (bool more = store.FirstEnroll(header); more; more = store.NextEnroll(header))
    pairs.push_back({header.deviceId, header.userId});
  return pairs;
}

class TraceCapture {
 public:
  TraceCapture() {
    // Installs a sink that appends every line and keeps the sink it replaced so the destructor can
    // restore it. The lambda captures this, so output must stop before the object dies.
    previous = SetDebugSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~TraceCapture() { SetDebugSink(previous); }
  std::vector<std::string> lines;

 private:
  DebugSink previous;
};

TEST_F(EnrollRecordsTest, TemplatesAreKeptInOrderOfAddition) {
  ASSERT_EQ(store.AddEnrollUser(3, 70), STORE_OK);
  const FingerTemplate first = PatternTemplate(1);
  const FingerTemplate second = PatternTemplate(2);
  ASSERT_EQ(store.AddTemplate(3, 70, 1, 0x11, first), STORE_OK);
  ASSERT_EQ(store.AddTemplate(3, 70, 0, 0x22, second), STORE_OK);
  // Finger 1 already has a template, so this add is refused with STORE_FINGER_TAKEN. The checks
  // below show the stored template and the level are unchanged.
  EXPECT_EQ(store.AddTemplate(3, 70, 1, 0x33, PatternTemplate(9)), STORE_FINGER_TAKEN);

  FingerTemplate read;
  ASSERT_EQ(store.GetTemplate(3, 70, 0, read), STORE_OK);
  EXPECT_EQ(std::memcmp(read.bytes, second.bytes, sizeof read.bytes), 0);
  ASSERT_EQ(store.GetTemplate(3, 70, 1, read), STORE_OK);
  EXPECT_EQ(std::memcmp(read.bytes, first.bytes, sizeof read.bytes), 0) << "a refused add changes nothing";
  EXPECT_EQ(store.GetTemplate(3, 70, 2, read), STORE_NO_TEMPLATE);

  EnrollHeader header;
  ASSERT_EQ(store.GetEnrollHeader(3, 70, header), STORE_OK);
  // 0x22 comes from the finger 0 add; the refused 0x33 add does not count.
  EXPECT_EQ(header.level, 0x22) << "level of the last template added";
  // Flags 0 and 1 are set by the two accepted adds, and flag 2 stays 0.
  EXPECT_EQ(header.fingerFlags[0], 1);
  EXPECT_EQ(header.fingerFlags[1], 1);
  EXPECT_EQ(header.fingerFlags[2], 0);

  // AddEnrollUser on an existing record changes nothing.
  ASSERT_EQ(store.SetEnrollCard(3, 70, 123456), STORE_OK);
  ASSERT_EQ(store.AddEnrollUser(3, 70), STORE_OK);
  ASSERT_EQ(store.GetEnrollHeader(3, 70, header), STORE_OK);
  EXPECT_EQ(header.cardId, 123456u);
  EXPECT_EQ(header.fingerFlags[0], 1);
  ASSERT_EQ(store.GetTemplate(3, 70, 1, read), STORE_OK);
  EXPECT_EQ(std::memcmp(read.bytes, first.bytes, sizeof read.bytes), 0);
}

TEST_F(EnrollRecordsTest, AFlagWithoutItsEntryIsNoTemplate) {
  // Finger 1 flagged, but the record carries only finger 0's entry.
  store.Close();
  // Flags {1, 1, 0} mark fingers 0 and 1, but the value holds a single entry, for finger 0, which
  // is read below as starting with 0x5A.
  ASSERT_TRUE(PutRawRecord(Path("EnrollData.db"), RawEnrollKey(3, 70),
                           RawEnrollValue(3, 70, 0, {1, 1, 0}, {{0, 0x5A}})));
  ASSERT_EQ(store.Open(FromUtf8(dir)), 0);

  FingerTemplate read;
  // Filling with 0xEE shows whether a refused lookup touches the buffer.
  std::memset(read.bytes, 0xEE, sizeof read.bytes);
  EXPECT_EQ(store.GetTemplate(3, 70, 1, read), STORE_NO_TEMPLATE);
  EXPECT_EQ(read.bytes[0], 0xEE) << "the buffer is left alone";
  ASSERT_EQ(store.GetTemplate(3, 70, 0, read), STORE_OK);
  EXPECT_EQ(read.bytes[0], 0x5A);
}

TEST_F(EnrollRecordsTest, ChangingARecordThatDoesNotExist) {
  FingerTemplate t = PatternTemplate(0);
  EnrollHeader header;
  EXPECT_EQ(store.SetEnrollCard(1, 1, 5), STORE_NO_RECORD);
  EXPECT_EQ(store.AddTemplate(1, 1, 0, 0, t), STORE_NO_RECORD);
  EXPECT_EQ(store.GetEnrollHeader(1, 1, header), STORE_NO_RECORD);
  EXPECT_EQ(store.GetTemplate(1, 1, 0, t), STORE_NO_RECORD);
  // DeleteEnroll returns true when there was nothing to delete and false after a real delete.
  EXPECT_TRUE(store.DeleteEnroll(1, 1));
  ASSERT_EQ(store.AddEnrollUser(1, 1), STORE_OK);
  // Finger indices run from 0 to 2. Finger 3 is an error even though the record exists.
  EXPECT_EQ(store.AddTemplate(1, 1, 3, 0, t), STORE_ERROR) << "there is no finger 3";
  EXPECT_FALSE(store.DeleteEnroll(1, 1));
}

TEST_F(EnrollRecordsTest, ChangeEnrollDeviceMovesOnlyThatDevice) {
  for (Pair p : {Pair{3, 1}, Pair{3, 2}, Pair{4, 1}})
    ASSERT_EQ(store.AddEnrollUser(p.device, p.user), STORE_OK);
  ASSERT_EQ(store.AddTemplate(3, 2, 0, 5, PatternTemplate(4)), STORE_OK);
  // Re-keys every device 3 record to device 9 and leaves device 4 alone. The order then puts 4
  // before 9, and finger 0's template moves with its record.
  store.ChangeEnrollDevice(3, 9);
  EXPECT_EQ(IteratedPairs(store), (std::vector<Pair>{{4, 1}, {9, 1}, {9, 2}}));
  FingerTemplate read;
  ASSERT_EQ(store.GetTemplate(9, 2, 0, read), STORE_OK);
  EXPECT_EQ(read.bytes[10], PatternTemplate(4).bytes[10]);
  // Every value starts with a copy of its key, so the move must also rewrite the value's first
  // byte to the new device.
  for (const DumpedRecord& record : DumpFile(Path("EnrollData.db")))
    EXPECT_EQ(record.second.at(0), record.first.at(0)) << "value byte 0 follows the key";

  // Moving down past the cursor works too.
  store.ChangeEnrollDevice(9, 1);
  EXPECT_EQ(IteratedPairs(store), (std::vector<Pair>{{1, 1}, {1, 2}, {4, 1}}));
}

TEST_F(EnrollRecordsTest, DeleteDeviceEnrollsLeavesOtherDevices) {
  for (uint32_t user = 1; user <= 50; ++user) {
    ASSERT_EQ(store.AddEnrollUser(2, user), STORE_OK);
    ASSERT_EQ(store.AddEnrollUser(3, user), STORE_OK);
  }
  // Device 7 has no records, so all 100 remain.
  store.DeleteDeviceEnrolls(7);
  EXPECT_EQ(IteratedPairs(store).size(), 100u);
  store.DeleteDeviceEnrolls(2);
  std::vector<Pair> left = IteratedPairs(store);
  ASSERT_EQ(left.size(), 50u);
  for (Pair p : left) EXPECT_EQ(p.device, 3);
}

TEST_F(EnrollRecordsTest, DeletingEveryRecordWhileIteratingVisitsEachOnce) {
  std::vector<Pair> added;
  for (uint32_t user : {1u, 2u, 256u, 300u, 70000u})
    for (uint8_t device : {1, 200}) {
      ASSERT_EQ(store.AddEnrollUser(device, user), STORE_OK);
      ASSERT_EQ(store.AddTemplate(device, user, 0, 0, PatternTemplate(1)), STORE_OK);
      added.push_back({device, user});
    }
  std::vector<Pair> visited;
  EnrollHeader header;
  for (bool more = store.FirstEnroll(header); more; more = store.NextEnroll(header)) {
    visited.push_back({header.deviceId, header.userId});
    // Each delete of the current record returns false. A record visited twice would fail its
    // second delete, and the count below rules out skipped records.
    EXPECT_FALSE(store.DeleteEnroll(header.deviceId, header.userId));
  }
  EXPECT_EQ(visited.size(), added.size());
  EXPECT_TRUE(IteratedPairs(store).empty());
}

TEST_F(EnrollRecordsTest, TraceLines) {
  TraceCapture trace;
  // The first add logs a Get miss and a Put. The repeated add logs only a Get hit.
  store.AddEnrollUser(4, 4000000000u);
  store.AddEnrollUser(4, 4000000000u);
  store.SetEnrollCard(4, 4000000000u, 99);
  // Device 5 has no record, so only the Get line appears.
  store.SetEnrollCard(5, 1, 99);
  // A template add logs just the user id and finger number, here finger 2.
  store.AddTemplate(4, 4000000000u, 2, 0, PatternTemplate(0));
  store.AddTemplate(4, 4000000000u, 2, 0, PatternTemplate(0));  // taken: no write, no line
  // A miss is printed as the numeric DB_NOTFOUND value, so the expected lines are built from it.
  const std::string notFound = std::to_string(DB_NOTFOUND);
  EXPECT_EQ(trace.lines, (std::vector<std::string>{
                             "EnrollUser Get DevID = 4, UserID = 4000000000, Ret=" + notFound,
                             "EnrollUser Put DevID = 4, UserID = 4000000000, Ret=0",
                             "EnrollUser Get DevID = 4, UserID = 4000000000, Ret=0",
                             "EnrollCard Get DevID = 4, UserID = 4000000000, CardID=99, Ret=0",
                             "EnrollCard Put DevID = 4, UserID = 4000000000, CardID=99, Ret=0",
                             "EnrollCard Get DevID = 5, UserID = 1, CardID=99, Ret=" + notFound,
                             "ID=4000000000, FpNum=2",
                         }));
}

}  // namespace
