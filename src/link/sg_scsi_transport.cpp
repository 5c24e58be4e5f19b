#include "link/sg_scsi_transport.h"

#include <errno.h>
#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace {
constexpr unsigned char SENSE_SIZE = 32;
}

CSgScsiTransport::~CSgScsiTransport() {
  if (fd >= 0) close(fd);
}

std::unique_ptr<CSgScsiTransport> CSgScsiTransport::Open(const std::string& path) {
  int opened = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (opened < 0) return nullptr;
  return std::make_unique<CSgScsiTransport>(opened);
}

bool CSgScsiTransport::Execute(const uint8_t (&cdb)[6], ScsiDirection direction, uint8_t* data, uint32_t& length,
                               uint32_t timeoutSeconds) {
  uint8_t command[6];
  for (int i = 0; i < 6; ++i) command[i] = cdb[i];
  unsigned char sense[SENSE_SIZE] = {};

  sg_io_hdr_t request{};
  request.interface_id = 'S';
  request.cmd_len = sizeof command;
  request.cmdp = command;
  request.mx_sb_len = SENSE_SIZE;
  request.sbp = sense;
  request.dxfer_len = length;
  request.dxferp = length == 0 ? nullptr : data;
  if (length == 0) {
    request.dxfer_direction = SG_DXFER_NONE;
  } else {
    request.dxfer_direction = direction == ScsiDirection::In ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
  }
  // The protocol's time-out values count seconds; SG_IO counts milliseconds.
  uint64_t timeoutMs = static_cast<uint64_t>(timeoutSeconds) * 1000;
  request.timeout = static_cast<unsigned int>(std::min<uint64_t>(timeoutMs, std::numeric_limits<unsigned int>::max()));

  int rc;
  do {
    rc = ioctl(fd, SG_IO, &request);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return false;
  if ((request.info & SG_INFO_OK_MASK) != SG_INFO_OK || request.status != 0) return false;
  if (direction == ScsiDirection::In) {
    int moved = static_cast<int>(length) - request.resid;
    length = moved < 0 ? 0 : static_cast<uint32_t>(moved);
  }
  return true;
}
