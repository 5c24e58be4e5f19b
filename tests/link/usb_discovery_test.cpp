// The real reader discovery over a sysfs tree laid out by the test, and the
// SG_IO transport's failure paths (no USB reader can be attached here).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "link/communication.h"
#include "link/sg_scsi_transport.h"
#include "link/sysfs_reader_discovery.h"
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
  AddBlock("sda", false);
  AddBlock("sr10", false);
  AddBlock("sdc", true);
  AddBlock("nvme0n1", false);
  AddBlock("sr2", false);
  AddBlock("sdb", true);
  AddBlock("loop0", false);
  CSysfsReaderDiscovery discovery(Sys().string(), Dev().string());
  EXPECT_EQ(discovery.CandidateDrives(), (std::vector<std::string>{"sdb", "sdc", "sr2", "sr10"}));
}

TEST_F(SysfsTree, MissingTreeGivesNoCandidates) {
  CSysfsReaderDiscovery discovery((Sys() / "absent").string(), Dev().string());
  EXPECT_TRUE(discovery.CandidateDrives().empty());
}

TEST_F(SysfsTree, DriveIsOpenedThroughItsGenericNode) {
  AddBlock("sdb", true, "sg3");
  AddBlock("sdc", true);          // no generic node
  AddBlock("sdd", true, "sg7");
  fs::remove(Dev() / "sg7");      // node named but absent
  CSysfsReaderDiscovery discovery(Sys().string(), Dev().string());
  DriveOpenFailure failure;
  EXPECT_NE(discovery.OpenDrive("sdb", failure), nullptr);
  EXPECT_EQ(discovery.OpenDrive("sdc", failure), nullptr);
  EXPECT_EQ(discovery.OpenDrive("sdd", failure), nullptr);
  EXPECT_EQ(discovery.OpenDrive("sdz", failure), nullptr);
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
  EXPECT_EQ(CSgScsiTransport::Open("/nonexistent/sg0"), nullptr);
  auto transport = CSgScsiTransport::Open("/dev/null");
  ASSERT_NE(transport, nullptr);
  const uint8_t cdb[6] = {0xEF, 0x12, 0, 0, 0, 0};
  uint8_t data[26] = {};
  uint32_t length = sizeof data;
  EXPECT_FALSE(transport->Execute(cdb, ScsiDirection::In, data, length, 300));
}

}  // namespace
