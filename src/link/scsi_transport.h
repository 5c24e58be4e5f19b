#pragma once
// SCSI pass-through to a USB reader: one 6-byte vendor command block with an
// optional data phase per call. Linux drives it with SG_IO on /dev/sgN; the
// reader simulator answers in-process.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class ScsiDirection { In, Out };

class IScsiTransport {
 public:
  virtual ~IScsiTransport() = default;
  // Runs one command block. For ScsiDirection::In, `length` is the buffer size
  // on entry and the bytes actually transferred on return. `timeoutSeconds` is
  // the pass-through time-out value as the protocol gives it (seconds).
  // True when the transfer succeeded and the SCSI status is 0.
  virtual bool Execute(const uint8_t (&cdb)[6], ScsiDirection direction, uint8_t* data, uint32_t& length,
                       uint32_t timeoutSeconds) = 0;
};

// Why a drive could not be opened: the node tried ("" when the drive has
// none) and the errno of the attempt.
struct DriveOpenFailure {
  std::string node;
  int error = 0;
};

// Finds the drives that may be readers and opens them. Replaceable so tests
// can offer simulated drives.
class IReaderDiscovery {
 public:
  virtual ~IReaderDiscovery() = default;
  // Candidate drives (removable disks and CD-ROMs), lowest first. Never
  // throws: an unreadable tree offers no drives.
  virtual std::vector<std::string> CandidateDrives() = 0;
  // Opens a drive for pass-through; nullptr, with `failure` filled in, when it
  // cannot be opened.
  virtual std::unique_ptr<IScsiTransport> OpenDrive(const std::string& drive, DriveOpenFailure& failure) = 0;
};
