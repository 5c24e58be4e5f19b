/*
 * Implements the reader search over a scripted list of simulated drives. CandidateDrives returns
 * names in insertion order. OpenDrive returns a transport for the matching entry, or its stored
 * failure, and logs every attempt for OpenedDrives.
 */
#include "reader-sim/sim_reader_discovery.h"

SimUsbDrive& SimReaderDiscovery::AddReader(const std::string& name, const SimReaderConfig& config) {
  // The shared_ptr lets transports from OpenDrive keep the drive alive and share it with the
  // reference returned here, so later setup through that reference reaches open handles too.
  drives.push_back({name, std::make_shared<SimUsbDrive>(config), {}});
  return *drives.back().drive;
}

SimUsbDrive& SimReaderDiscovery::AddNonReader(const std::string& name) {
  SimUsbDrive& drive = AddReader(name);
  drive.ActAsUsbStick();
  return drive;
}

SimUsbDrive& SimReaderDiscovery::AddForeignDevice(const std::string& name) {
  SimUsbDrive& drive = AddReader(name);
  drive.SetIdentifyRecord(SimUsbDrive::Record("GENERIC USB FLASH DISK", 0));
  return drive;
}

void SimReaderDiscovery::AddUnopenable(const std::string& name, DriveOpenFailure why) {
  drives.push_back({name, nullptr, std::move(why)});
}

SimUsbDrive* SimReaderDiscovery::Drive(const std::string& name) {
  for (auto& e : drives)
    if (e.name == name) return e.drive.get();
  return nullptr;
}

std::vector<std::string> SimReaderDiscovery::CandidateDrives() {
  std::vector<std::string> names;
  for (const auto& e : drives) names.push_back(e.name);
  return names;
}

std::unique_ptr<IScsiTransport> SimReaderDiscovery::OpenDrive(const std::string& drive, DriveOpenFailure& failure) {
  opened.push_back(drive);
  for (auto& e : drives) {
    if (e.name != drive) continue;
    if (e.drive) return std::make_unique<SimScsiTransport>(e.drive);
    failure = e.why;
    return nullptr;
  }
  // A name never added fails the same way as the AddUnopenable default.
  failure = {"", ENODEV};
  return nullptr;
}
