#include "link/sysfs_reader_discovery.h"

#include <errno.h>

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

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The run of digits or of other characters that starts at `at`.
std::string RunAt(const std::string& name, size_t at) {
  size_t end = at;
  bool digits = IsDigit(name[at]);
  while (end < name.size() && IsDigit(name[end]) == digits) ++end;
  return name.substr(at, end - at);
}

// Digit runs compare as numbers; letter runs count like the kernel's disk
// letters (a .. z, aa .. zz, aaa ..), so the shorter run is the lower one.
int CompareRuns(std::string a, std::string b) {
  if (IsDigit(a[0]) && IsDigit(b[0])) {
    a.erase(0, std::min(a.find_first_not_of('0'), a.size() - 1));
    b.erase(0, std::min(b.find_first_not_of('0'), b.size() - 1));
  } else if (IsDigit(a[0]) != IsDigit(b[0])) {
    return IsDigit(a[0]) ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

// Every entry of `dir`, or none when it cannot be read; the iterator is
// advanced with an error code because a sysfs entry may vanish mid-walk.
std::vector<fs::path> Entries(const fs::path& dir) {
  std::vector<fs::path> entries;
  std::error_code error;
  fs::directory_iterator it(dir, error);
  for (const fs::directory_iterator end; !error && it != end; it.increment(error)) entries.push_back(it->path());
  return entries;
}
}  // namespace

bool CSysfsReaderDiscovery::NameBefore(const std::string& a, const std::string& b) {
  // The first two letters name the kind of device ("sd", "sr", "vd"); what
  // follows numbers the devices of that kind.
  constexpr size_t KIND = 2;
  int kind = a.compare(0, KIND, b, 0, KIND);
  if (kind != 0) return kind < 0;
  size_t i = std::min(a.size(), KIND), j = std::min(b.size(), KIND);
  while (i < a.size() && j < b.size()) {
    std::string runA = RunAt(a, i), runB = RunAt(b, j);
    if (int order = CompareRuns(runA, runB); order != 0) return order < 0;
    i += runA.size();
    j += runB.size();
  }
  return a.size() - i < b.size() - j;
}

std::vector<std::string> CSysfsReaderDiscovery::CandidateDrives() {
  std::vector<std::string> drives;
  for (const fs::path& entry : Entries(fs::path(sysfsRoot) / "block")) {
    std::string name = entry.filename().string();
    if (IsCdRom(name) || IsRemovable(entry)) drives.push_back(name);
  }
  std::sort(drives.begin(), drives.end(), NameBefore);
  return drives;
}

std::unique_ptr<IScsiTransport> CSysfsReaderDiscovery::OpenDrive(const std::string& drive, DriveOpenFailure& failure) {
  failure = {};
  for (const fs::path& entry : Entries(fs::path(sysfsRoot) / "block" / drive / "device" / "scsi_generic")) {
    std::string node = entry.filename().string();
    if (node.rfind("sg", 0) != 0) continue;
    failure.node = (fs::path(devRoot) / node).string();
    return CSgScsiTransport::Open(failure.node, &failure.error);
  }
  failure.error = ENODEV;
  return nullptr;
}
