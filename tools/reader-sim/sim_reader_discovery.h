#pragma once
// Simulated removable drives for the USB reader search: readers, drives that
// are not readers, and drives that cannot be opened, offered in the order
// they were added.
#include <errno.h>

#include <memory>
#include <string>
#include <vector>

#include "link/scsi_transport.h"
#include "reader-sim/sim_scsi_transport.h"

class SimReaderDiscovery : public IReaderDiscovery {
 public:
  SimUsbDrive& AddReader(const std::string& name, const SimReaderConfig& config = {});
  // An ordinary USB stick: it refuses every vendor block.
  SimUsbDrive& AddNonReader(const std::string& name);
  // A drive that answers the identify blocks with a record naming no reader
  // (another product on the same bridge chip).
  SimUsbDrive& AddForeignDevice(const std::string& name);
  // A drive whose node refuses to open, for the reason given (by default it
  // has no SCSI generic node at all).
  void AddUnopenable(const std::string& name, DriveOpenFailure why = {"", ENODEV});

  SimUsbDrive* Drive(const std::string& name);
  std::vector<std::string> OpenedDrives() const { return opened; }  // in order of OpenDrive calls

  std::vector<std::string> CandidateDrives() override;
  std::unique_ptr<IScsiTransport> OpenDrive(const std::string& drive, DriveOpenFailure& failure) override;

 private:
  struct Entry {
    std::string name;
    std::shared_ptr<SimUsbDrive> drive;  // null: cannot be opened
    DriveOpenFailure why;
  };
  std::vector<Entry> drives;
  std::vector<std::string> opened;
};
