#pragma once
// Simulated removable drives for the USB reader search: readers, drives that
// are not readers, and drives that cannot be opened, offered in the order
// they were added.
#include <memory>
#include <string>
#include <vector>

#include "link/scsi_transport.h"
#include "reader-sim/sim_scsi_transport.h"

class SimReaderDiscovery : public IReaderDiscovery {
 public:
  SimUsbDrive& AddReader(const std::string& name, const SimReaderConfig& config = {});
  // A plain USB stick: it answers the identify blocks with a record that
  // names no reader.
  SimUsbDrive& AddNonReader(const std::string& name);
  void AddUnopenable(const std::string& name);

  SimUsbDrive* Drive(const std::string& name);
  std::vector<std::string> OpenedDrives() const { return opened; }  // in order of OpenDrive calls

  std::vector<std::string> CandidateDrives() override;
  std::unique_ptr<IScsiTransport> OpenDrive(const std::string& drive) override;

 private:
  struct Entry {
    std::string name;
    std::shared_ptr<SimUsbDrive> drive;  // null: cannot be opened
  };
  std::vector<Entry> drives;
  std::vector<std::string> opened;
};
