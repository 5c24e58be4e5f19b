// The real reader discovery over a sysfs tree laid out by the test, the
// SG_IO transport's failure paths (no USB reader can be attached here), and
// what the operator and the debug output learn when no reader is found.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "link/communication.h"
#include "link/sg_scsi_transport.h"
#include "link/sysfs_reader_discovery.h"
#include "platform/debug_output.h"
#include "reader-sim/sim_reader_discovery.h"
#include "support/language.h"
#include "support/recording_message_boxes.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace {

class SysfsTree : public ::testing::Test {
 protected:
  fs::path Sys() const { return fs::path(home.Root()) / "sys"; }
  fs::path Dev() const { return fs::path(home.Root()) / "dev"; }

  // A block device; `sg` names its SCSI generic node ("" = none), which also
  // gets a stand-in file under dev/.
  void AddBlock(const std::string& name, bool removable, const std::string& sg = "") {
    fs::path dir = Sys() / "block" / name;
    fs::create_directories(dir);
    std::ofstream(dir / "removable") << (removable ? "1\n" : "0\n");
    if (sg.empty()) return;
    fs::create_directories(dir / "device" / "scsi_generic" / sg);
    fs::create_directories(Dev());
    std::ofstream(Dev() / sg) << "";
  }

  ScopedTempHome home;
};

TEST_F(SysfsTree, CandidatesAreRemovableDisksAndCdRomsInNameOrder) {
  for (const char* name : {"sdaa", "sr10", "sdc", "sdz", "sr2", "sdb", "sdab", "sdba"}) AddBlock(name, true);
  for (const char* name : {"sda", "nvme0n1", "loop0"}) AddBlock(name, false);
  AddBlock("sr0", false);  // a CD-ROM counts whatever its removable flag says
  CSysfsReaderDiscovery discovery(Sys().string(), Dev().string());
  EXPECT_EQ(discovery.CandidateDrives(),
            (std::vector<std::string>{"sdb", "sdc", "sdz", "sdaa", "sdab", "sdba", "sr0", "sr2", "sr10"}));
}

TEST(SysfsNameOrder, FollowsTheKernelsNumbering) {
  // Each list is in order; every name sorts before every later one.
  const std::vector<std::vector<std::string>> orders = {
      {"sda", "sdb", "sdz", "sdaa", "sdaz", "sdba", "sdzz", "sdaaa"},
      {"sr0", "sr2", "sr10", "sr011", "sr100"},
      {"sdb", "sdaa", "sr0", "vda", "vdaa"},
      {"nvme0n1", "nvme1n1", "nvme10n1"},
  };
  for (const auto& order : orders) {
    for (size_t i = 0; i < order.size(); ++i) {
      EXPECT_FALSE(CSysfsReaderDiscovery::NameBefore(order[i], order[i])) << order[i];
      for (size_t j = i + 1; j < order.size(); ++j) {
        EXPECT_TRUE(CSysfsReaderDiscovery::NameBefore(order[i], order[j])) << order[i] << " < " << order[j];
        EXPECT_FALSE(CSysfsReaderDiscovery::NameBefore(order[j], order[i])) << order[j] << " !< " << order[i];
      }
    }
    std::vector<std::string> shuffled = order;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    std::sort(shuffled.begin(), shuffled.end(), CSysfsReaderDiscovery::NameBefore);
    EXPECT_EQ(shuffled, order);
  }
}

// Whatever shape the tree has, the search offers no drive or opens nothing,
// and never throws.
TEST_F(SysfsTree, OddTreesGiveNoDrivesWithoutThrowing) {
  CSysfsReaderDiscovery absent((Sys() / "absent").string(), Dev().string());
  EXPECT_TRUE(absent.CandidateDrives().empty());

  fs::create_directories(Sys());
  std::ofstream(Sys() / "block") << "not a directory";
  CSysfsReaderDiscovery flat(Sys().string(), Dev().string());
  EXPECT_TRUE(flat.CandidateDrives().empty());
  fs::remove(Sys() / "block");

  fs::create_directories(Sys() / "block" / "sdb" / "removable");  // a directory, not the flag
  fs::create_directories(Sys() / "block" / "sdc" / "device");
  std::ofstream(Sys() / "block" / "sdc" / "device" / "scsi_generic") << "";
  fs::create_directory_symlink(Sys() / "block" / "loop", Sys() / "block" / "loop");  // loops on itself
  CSysfsReaderDiscovery odd(Sys().string(), Dev().string());
  std::vector<std::string> drives;
  EXPECT_NO_THROW(drives = odd.CandidateDrives());
  EXPECT_TRUE(drives.empty());
  DriveOpenFailure failure;
  for (const char* drive : {"sdb", "sdc", "loop", "../../etc"}) {
    EXPECT_NO_THROW(EXPECT_EQ(odd.OpenDrive(drive, failure), nullptr)) << drive;
    EXPECT_EQ(failure.node, "") << drive;
  }
}

TEST_F(SysfsTree, DriveIsOpenedThroughItsGenericNode) {
  AddBlock("sdb", true, "sg3");
  AddBlock("sdc", true);  // no generic node
  AddBlock("sdd", true, "sg7");
  fs::remove(Dev() / "sg7");  // node named but absent
  CSysfsReaderDiscovery discovery(Sys().string(), Dev().string());
  DriveOpenFailure failure;
  EXPECT_NE(discovery.OpenDrive("sdb", failure), nullptr);
  EXPECT_EQ(discovery.OpenDrive("sdc", failure), nullptr);
  EXPECT_EQ(failure.node, "");
  EXPECT_EQ(discovery.OpenDrive("sdd", failure), nullptr);
  EXPECT_EQ(failure.node, (Dev() / "sg7").string());
  EXPECT_EQ(failure.error, ENOENT);
  EXPECT_EQ(discovery.OpenDrive("sdz", failure), nullptr);
}

// Runs `check` in a child process as the unprivileged user "nobody" when the
// test runs as root (who may open any node); false when it failed there.
// Skips when the identity cannot be dropped.
bool AsUnprivilegedUser(const std::function<bool()>& check, bool& skipped) {
  skipped = false;
  if (geteuid() != 0) return check();
  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
  skipped = WEXITSTATUS(status) == 2;
  return WEXITSTATUS(status) == 0;
}

TEST_F(SysfsTree, NodeThatRefusesTheAccountIsReportedWithItsPath) {
  AddBlock("sdb", true, "sg3");
  fs::permissions(Dev() / "sg3", fs::perms::owner_read | fs::perms::owner_write);
  if (geteuid() == 0) {
    // The child runs as "nobody", who must reach the tree but not the node.
    fs::permissions(home.Root(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  }
  std::string node = (Dev() / "sg3").string();
  CSysfsReaderDiscovery discovery(Sys().string(), Dev().string());
  bool skipped = false;
  bool denied = AsUnprivilegedUser(
      [&] {
        DriveOpenFailure failure;
        return discovery.OpenDrive("sdb", failure) == nullptr && failure.node == node && failure.error == EACCES;
      },
      skipped);
  if (skipped) GTEST_SKIP() << "cannot run as an unprivileged user here";
  EXPECT_TRUE(denied);
}

// A node that is not a SCSI generic device fails the pass-through, so the
// drive is passed over and OpenLink reports that no USB reader was found.
TEST_F(SysfsTree, DriveThatRefusesPassThroughIsNoReader) {
  AddBlock("sdb", true, "sg3");
  CSysfsReaderDiscovery discovery(Sys().string(), Dev().string());
  CSerial serial;
  PacketBuffer buffer;
  CCommunication connection(serial, buffer, discovery);
  RecordingMessageBoxes boxes;
  EXPECT_EQ(connection.OpenLink(LINK_USB, 0, 0, 1, false), LINK_NO_USB_READER);
  EXPECT_FALSE(connection.UsbOpen());
  EXPECT_TRUE(boxes.Messages().empty());
}

TEST(SgScsiTransport, FailsCleanlyOffAGenericNode) {
  auto transport = CSgScsiTransport::Open("/dev/null");
  ASSERT_NE(transport, nullptr);
  const uint8_t cdb[6] = {0xEF, 0x12, 0, 0, 0, 0};
  uint8_t data[26] = {};
  uint32_t length = sizeof data;
  EXPECT_FALSE(transport->Execute(cdb, ScsiDirection::In, data, length, 300));
}

// What a search that finds no reader tells: a debug line for every drive
// passed over, and the operator which node the account may not open.
class UsbSearch : public ::testing::Test {
 protected:
  UsbSearch() {
    previousSink = SetDebugSink([this](std::string_view line) { debugLines.emplace_back(line); });
  }
  ~UsbSearch() override { SetDebugSink(previousSink); }

  // The text of the one box shown; "" when there was not exactly one.
  std::u16string ShownText() {
    auto shown = boxes.Messages();
    return shown.size() == 1 ? shown[0].text : u"";
  }

  ScopedLanguageRestore language;
  std::vector<std::string> debugLines;
  DebugSink previousSink;
  RecordingMessageBoxes boxes;
  SimReaderDiscovery discovery;
  CSerial serial;
  PacketBuffer buffer;
  CCommunication connection{serial, buffer, discovery};
};

TEST_F(UsbSearch, DeniedNodeIsNamedWithWhereToReadHowToGrantAccess) {
  ASSERT_TRUE(UseEnglish());
  discovery.AddNonReader("sdb");
  discovery.AddUnopenable("sdc", {"/dev/sg2", EACCES});
  discovery.AddUnopenable("sdd");
  discovery.AddForeignDevice("sde");
  discovery.AddReader("sdf").SetIdentifyStatus(5);
  discovery.AddUnopenable("sr0", {"/dev/sg4", EPERM});
  discovery.AddUnopenable("sr1", {"/dev/sg5", EBUSY});

  EXPECT_EQ(connection.OpenLink(LINK_USB, 0, 0, 1, true), LINK_NO_USB_READER);
  const std::u16string english =
      u"Failed to open USB port.\r\nThis account may not open /dev/sg2, /dev/sg4, the SCSI generic node of a USB "
      u"drive. The section \"Reaching a real reader\" of the README says how to grant access.";
  EXPECT_EQ(ShownText(), english);
  EXPECT_EQ(connection.ConnectText(LINK_NO_USB_READER), english);
  EXPECT_EQ(connection.ConnectText(LINK_COM_FAILED), u"Failed to open Com Port");

  EXPECT_EQ(debugLines, (std::vector<std::string>{
                            "USB reader search: sdb passed over: it does not answer the identify blocks",
                            "USB reader search: sdc passed over: /dev/sg2 cannot be opened: Permission denied",
                            "USB reader search: sdd passed over: no SCSI generic node",
                            "USB reader search: sde passed over: its record names no reader",
                            "USB reader search: sdf passed over: identify status 5",
                            "USB reader search: sr0 passed over: /dev/sg4 cannot be opened: Operation not permitted",
                            "USB reader search: sr1 passed over: /dev/sg5 cannot be opened: Device or resource busy",
                        }));

  ASSERT_TRUE(UseGerman());
  EXPECT_EQ(connection.ConnectText(LINK_NO_USB_READER),
            u"USB-Anschluss konnte nicht geöffnet werden.\r\nDieses Benutzerkonto darf /dev/sg2, /dev/sg4, den "
            u"SCSI-Generic-Knoten eines USB-Laufwerks, nicht öffnen. Wie der Zugriff erlaubt wird, steht im "
            u"Abschnitt „Reaching a real reader“ der README.");
}

TEST_F(UsbSearch, WithoutADeniedNodeOnlyTheUsualText) {
  ASSERT_TRUE(UseEnglish());
  discovery.AddNonReader("sdb");
  discovery.AddUnopenable("sdc", {"/dev/sg2", EBUSY});
  EXPECT_EQ(connection.OpenLink(LINK_USB, 0, 0, 1, true), LINK_NO_USB_READER);
  EXPECT_EQ(ShownText(), u"Failed to open USB port.");
  EXPECT_EQ(connection.ConnectText(LINK_NO_USB_READER), u"Failed to open USB port.");
}

// A reader found elsewhere is all the operator needs; a later search starts
// afresh.
TEST_F(UsbSearch, DeniedNodeIsNotMentionedOnceAReaderIsFound) {
  ASSERT_TRUE(UseEnglish());
  discovery.AddUnopenable("sdb", {"/dev/sg1", EACCES});
  discovery.AddReader("sdc");
  EXPECT_EQ(connection.OpenLink(LINK_USB, 0, 0, 1, true), LINK_OPEN);
  EXPECT_TRUE(boxes.Messages().empty());
  EXPECT_EQ(connection.ConnectText(LINK_NO_USB_READER), u"Failed to open USB port.");
}

}  // namespace
