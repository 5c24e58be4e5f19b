// The store on a real file system that runs out of space: a tmpfs of a few
// hundred KB, which refuses writes with ENOSPC as a full disk does. Mounting
// needs root; elsewhere the I/O hook's full-disk tests stand alone.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "store_fixture.h"

namespace {

// Fixture that mounts a 512 KB tmpfs on a fresh directory under /tmp, so the store's files live
// where space really runs out; tests skip without root or when the mount is refused.
class FullFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mountPoint = MakeTempDirectory("/tmp");
    // The directory exists before the skip checks, so TearDown removes it even for a skipped test.
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    if (mount("veyra-full", mountPoint.c_str(), "tmpfs", 0, "size=512k,mode=0700") != 0)
      GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    mounted = true;
    dir = mountPoint + "records/";
    std::filesystem::create_directory(dir);
  }
  void TearDown() override {
    // MNT_DETACH unmounts even while a file there is still open.
    if (mounted) umount2(mountPoint.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove_all(mountPoint, ignored);
  }

  std::string mountPoint;
  std::string dir;
  bool mounted = false;
};

TEST_F(FullFileSystemTest, NothingAcknowledgedIsLostAndWritesWorkOnceSpaceIsFreed) {
  TraceCollector traces;
  const std::string filler = mountPoint + "filler";
  {
    std::ofstream out(filler, std::ios::binary);
    // A file outside the store takes 96 KB of the 512, so the disk fills sooner and deleting it
    // later frees space.
    out << std::string(96 * 1024, 'f');
  }
  const ByteString photo(6000, 0x5A);
  std::vector<uint32_t> acknowledged;
  std::vector<uint32_t> refused;
  {
    CRecordStore store;
    ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
    // Until the file system has refused several users in a row.
    for (uint32_t user = 1; user <= 400 && refused.size() < 5; ++user) {
      // A user is acknowledged only when both writes succeed; a failed name skips the photo
      // through &&.
      const bool ok = store.PutUserName(user, u"staff") == STORE_OK &&
                      store.PutUserPhoto(user, photo.data(), photo.size()) == STORE_OK;
      (ok ? acknowledged : refused).push_back(user);
    }
    // 400 users with 6000-byte photos would need about 2.4 MB, so reaching 400 without five
    // refusals means the space never ran out.
    ASSERT_EQ(refused.size(), 5u) << "the file system never filled";
    ASSERT_FALSE(acknowledged.empty());
    EXPECT_GT(traces.Count("Record store: a write to Emp.db failed"), 0u);

    // The four users below need 24000 bytes of photos, well inside the 96 KB freed here.
    std::filesystem::remove(filler);
    for (uint32_t user = 1001; user <= 1004; ++user) {
      ASSERT_EQ(store.PutUserName(user, u"after"), STORE_OK) << "writes work again once space is freed";
      ASSERT_EQ(store.PutUserPhoto(user, photo.data(), photo.size()), STORE_OK);
      acknowledged.push_back(user);
    }
  }
  EXPECT_EQ(VerifyRecordFiles(dir), "");

  CRecordStore store;
  ASSERT_EQ(store.Open(FromUtf8(dir)), 0);
  for (uint32_t user : acknowledged) {
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    // The caller frees the returned buffer with delete[].
    ASSERT_EQ(store.GetUserPhoto(user, bytes, length), STORE_OK) << "acknowledged user " << user << " lost";
    EXPECT_EQ(ByteString(bytes, bytes + length), photo) << user;
    delete[] bytes;
  }
  for (uint32_t user : refused) {
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    // A refused user may keep a stored name; only the photo is checked.
    EXPECT_NE(store.GetUserPhoto(user, bytes, length), STORE_OK) << "refused photo of user " << user << " stored";
  }
  std::printf("[ fulltmpfs ] %zu users acknowledged, %zu refused on a full 512 KB tmpfs, 0 lost\n",
              acknowledged.size(), refused.size());
}

}  // namespace
