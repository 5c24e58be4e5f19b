/*
 * Sends six-byte SCSI commands to a device node through SG_IO and reports whether the whole
 * exchange succeeded. Open wraps a freshly opened descriptor, which the destructor closes. Execute
 * builds a fresh request on each call and passes it to the stored sgIo function, which is the
 * kernel ioctl unless another was given.
 */
#include "link/sg_scsi_transport.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace {
constexpr unsigned char SENSE_SIZE = 32;
}

int KernelSgIo(int fd, sg_io_hdr_t& request) { return ioctl(fd, SG_IO, &request); }

CSgScsiTransport::~CSgScsiTransport() {
  if (fd >= 0) close(fd);
}

std::unique_ptr<CSgScsiTransport> CSgScsiTransport::Open(const std::string& path, int* error, SgIoFunction sgIoCall) {
  int opened = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (opened < 0) {
    if (error) *error = errno;
    return nullptr;
  }
  if (error) *error = 0;
  return std::make_unique<CSgScsiTransport>(opened, std::move(sgIoCall));
}

bool CSgScsiTransport::Execute(const uint8_t (&cdb)[6], ScsiDirection direction, uint8_t* data, uint32_t& length,
                               uint32_t timeoutSeconds) {
  uint8_t command[6];
  std::copy(std::begin(cdb), std::end(cdb), command);
  unsigned char sense[SENSE_SIZE] = {};

  sg_io_hdr_t request{};
  request.interface_id = 'S';
  request.cmd_len = sizeof command;
  request.cmdp = command;
  request.mx_sb_len = SENSE_SIZE;
  request.sbp = sense;
  request.dxfer_len = length;
  // With no data, the buffer pointer is dropped and the direction is set to none, whatever
  // direction the caller named.
  request.dxferp = length == 0 ? nullptr : data;
  if (length == 0) {
    request.dxfer_direction = SG_DXFER_NONE;
  } else {
    request.dxfer_direction = direction == ScsiDirection::In ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
  }
  // The protocol's time-out values count seconds; SG_IO counts milliseconds.
  uint64_t timeoutMs = static_cast<uint64_t>(timeoutSeconds) * 1000;
  // The product is taken in 64 bits and capped at UINT_MAX, so it cannot wrap: 300 s gives 300000
  // ms.
  request.timeout = static_cast<unsigned int>(std::min<uint64_t>(timeoutMs, std::numeric_limits<unsigned int>::max()));

  if (!sgIo || sgIo(fd, request) < 0) return false;
  // An error flagged by the host, driver or device in info, or any nonzero SCSI status, fails the
  // call even when the ioctl itself returned 0.
  if ((request.info & SG_INFO_OK_MASK) != SG_INFO_OK || request.status != 0) return false;
  // Only an inbound call rewrites length; for example, 512 requested with a resid of 12 gives 500.
  // Outbound calls leave length as passed.
  if (direction == ScsiDirection::In) {
    // A resid outside 0..length is the driver's nonsense; never report more
    // than the buffer holds.
    int64_t moved = static_cast<int64_t>(length) - request.resid;
    length = static_cast<uint32_t>(std::clamp<int64_t>(moved, 0, length));
  }
  return true;
}
