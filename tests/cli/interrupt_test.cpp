// Ctrl-C: a long command stops as its Cancel does and exits with 130.
#include <signal.h>

#include <atomic>

#include "cli/veyractl_fixture.h"

namespace {

TEST_F(VeyractlTest, CtrlCDuringAScanStopsBeforeTheNextReader) {
  StartBus({ReaderWith(2, "1111"), ReaderWith(5, "5555")});
  Add("Gate", 2, "1111");
  Add("Hall", 5, "5555");
  // The first command a scan sends to a reader; reader 2 then stays silent
  // to it, so the scan is still busy with reader 2 when Ctrl-C comes.
  ASSERT_EQ(Run({"scan"}).exitCode, 0);
  const std::vector<SimCommand> sent = Reader(0).CommandLog();
  ASSERT_FALSE(sent.empty());
  Reader(0).Script(sent.front().code, EVERY_CALL, Fault::Silent());
  const size_t hallBefore = Reader(1).CommandLog().size();

  std::atomic<VeyractlProcess*> child{nullptr};
  std::atomic<bool> signalled{false};
  Reader(0).SetCommandHook([&](const SimCommand&) {
    VeyractlProcess* process = child.load();
    if (process && !signalled.exchange(true)) process->Signal(SIGINT);
  });
  VeyractlProcess scan({"scan", "--json"}, Scratch());
  child = &scan;
  // The hook may have missed the first command while `child` was unset; the
  // silent reader is asked again until the link gives up on it.
  VeyractlRun run = scan.Wait();
  Reader(0).SetCommandHook(nullptr);
  ASSERT_TRUE(signalled.load());
  EXPECT_EQ(run.killedBy, 0);  // it handled Ctrl-C rather than dying of it
  EXPECT_EQ(run.exitCode, 130) << run.err;
  // The store was closed as after any run: no unclean end is noted.
  EXPECT_FALSE(std::filesystem::exists(DataDirectory() + "RecordStore.open"));
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_EQ(Reader(1).CommandLog().size(), hallBefore);  // the scan never reached reader 5
}

}  // namespace
