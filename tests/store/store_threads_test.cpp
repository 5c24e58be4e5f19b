// Dialogs and their workers reach the one store from several threads.
#include <atomic>
#include <thread>

#include "store_fixture.h"

namespace {

using StoreThreadsTest = StoreTest;

// Three writers, one per device 1 to 3, each add users device*1000+1 to device*1000+150 (for
// example 2001 to 2150) while one reader iterates; any failed write or inconsistent read counts as
// a failure.
TEST_F(StoreThreadsTest, OperationsFromSeveralThreadsDoNotInterfere) {
  std::atomic<int> failures{0};
  auto writer = [&](uint8_t device) {
    for (uint32_t user = 1; user <= 150; ++user) {
      const uint32_t id = device * 1000u + user;
      if (store.PutUserName(id, u"t") != STORE_OK || store.AddEnrollUser(device, id) != STORE_OK ||
          store.AddTemplate(device, id, 0, 0, PatternTemplate(device)) != STORE_OK ||
          store.PutDevice(device, MakeDevice(device, u"d")))
        ++failures;
    }
  };
  auto reader = [&] {
    for (int round = 0; round < 40; ++round) {
      EnrollHeader header;
      for (bool more = store.FirstEnroll(header); more; more = store.NextEnroll(header))
        if (header.deviceId != (header.userId / 1000)) ++failures;
      UserRecord user;
      // No id below 1000 is ever written, so one seen here is corrupt.
      for (bool more = store.FirstUser(user); more; more = store.NextUser(user))
        if (user.userId < 1000) ++failures;
    }
  };
  std::vector<std::thread> threads;
  for (uint8_t device = 1; device <= 3; ++device) threads.emplace_back(writer, device);
  threads.emplace_back(reader);
  for (std::thread& t : threads) t.join();

  EXPECT_EQ(failures.load(), 0);
  size_t records = 0;
  EnrollHeader header;
  for (bool more = store.FirstEnroll(header); more; more = store.NextEnroll(header)) ++records;
  // 3 devices times 150 users gives 450 enrolment records.
  EXPECT_EQ(records, 450u);
  store.Close();
  // The files are verified after Close, so db5.3_verify sees them as the store left them on disk.
  for (const char* name : {"Emp.db", "DeviceInfo.db", "EnrollData.db"})
    EXPECT_TRUE(VerifyFile(Path(name))) << name;
}

}  // namespace
