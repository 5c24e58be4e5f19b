#include "link/sysfs_reader_discovery.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "link/sg_scsi_transport.h"

namespace fs = std::filesystem;

namespace {
bool IsRemovable(const fs::path& blockDir) {
  std::ifstream file(blockDir / "removable");
  std::string value;
  return (file >> value) && value == "1";
}

bool IsCdRom(const std::string& name) { return name.rfind("sr", 0) == 0; }
}  // namespace

bool CSysfsReaderDiscovery::NameBefore(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      size_t endA = i, endB = j;
      while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA]))) ++endA;
      while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB]))) ++endB;
      // Compare digit runs as numbers: strip leading zeros, then length, then text.
      std::string numA = a.substr(i, endA - i), numB = b.substr(j, endB - j);
      numA.erase(0, std::min(numA.find_first_not_of('0'), numA.size() - 1));
      numB.erase(0, std::min(numB.find_first_not_of('0'), numB.size() - 1));
      if (numA.size() != numB.size()) return numA.size() < numB.size();
      if (numA != numB) return numA < numB;
      i = endA;
      j = endB;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

std::vector<std::string> CSysfsReaderDiscovery::CandidateDrives() {
  std::vector<std::string> drives;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(sysfsRoot) / "block", error)) {
    std::string name = entry.path().filename().string();
    if (IsCdRom(name) || IsRemovable(entry.path())) drives.push_back(name);
  }
  std::sort(drives.begin(), drives.end(), NameBefore);
  return drives;
}

std::unique_ptr<IScsiTransport> CSysfsReaderDiscovery::OpenDrive(const std::string& drive) {
  std::error_code error;
  fs::path genericDir = fs::path(sysfsRoot) / "block" / drive / "device" / "scsi_generic";
  for (const fs::directory_entry& entry : fs::directory_iterator(genericDir, error)) {
    std::string node = entry.path().filename().string();
    if (node.rfind("sg", 0) != 0) continue;
    return CSgScsiTransport::Open((fs::path(devRoot) / node).string());
  }
  return nullptr;
}
