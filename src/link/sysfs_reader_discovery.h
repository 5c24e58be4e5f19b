#pragma once
// Finds USB readers the way the console finds drives: removable block devices
// and CD-ROMs, lowest name first, each reached through its SCSI generic node.
#include <string>

#include "link/scsi_transport.h"

class CSysfsReaderDiscovery : public IReaderDiscovery {
 public:
  // The roots are parameters so tests can lay out a tree of their own.
  explicit CSysfsReaderDiscovery(std::string sysfs = "/sys", std::string dev = "/dev")
      : sysfsRoot(std::move(sysfs)), devRoot(std::move(dev)) {}

  // Block device names ("sdb", "sr0") whose `removable` is 1 or that are sr*.
  std::vector<std::string> CandidateDrives() override;
  // Opens /dev/sgN of block/<drive>/device/scsi_generic/sgN read-write.
  std::unique_ptr<IScsiTransport> OpenDrive(const std::string& drive, DriveOpenFailure& failure) override;

  // The kernel's name order: "sr2" before "sr10", "sdz" before "sdaa".
  static bool NameBefore(const std::string& a, const std::string& b);

 private:
  std::string sysfsRoot;
  std::string devRoot;
};
