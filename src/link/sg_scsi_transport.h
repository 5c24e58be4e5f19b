#pragma once
// Pass-through to a USB reader on Linux: ioctl(SG_IO) on its SCSI generic
// node. The kernel lets vendor opcodes through on /dev/sgN opened read-write.
#include <scsi/sg.h>

#include <functional>
#include <memory>
#include <string>

#include "link/scsi_transport.h"

// ioctl(fd, SG_IO, &request): 0 or -1 with errno. Held by the transport so a
// test can stand in for the kernel.
using SgIoFunction = std::function<int(int fd, sg_io_hdr_t& request)>;
int KernelSgIo(int fd, sg_io_hdr_t& request);

class CSgScsiTransport : public IScsiTransport {
 public:
  // Takes ownership of `fd`.
  explicit CSgScsiTransport(int openFd, SgIoFunction sgIoCall = KernelSgIo) : fd(openFd), sgIo(std::move(sgIoCall)) {}
  ~CSgScsiTransport() override;
  CSgScsiTransport(const CSgScsiTransport&) = delete;
  CSgScsiTransport& operator=(const CSgScsiTransport&) = delete;

  // Opens the node read-write without waiting for it (a node held
  // exclusively, or a device in error recovery, would block the open
  // without limit); SG_IO itself still waits for its answer. nullptr when
  // the node cannot be opened, with the errno in `error`.
  static std::unique_ptr<CSgScsiTransport> Open(const std::string& path, int* error = nullptr,
                                                SgIoFunction sgIoCall = KernelSgIo);

  // A call interrupted by a signal is not made again: the device may already
  // have taken the command, so it counts as a failed transfer.
  bool Execute(const uint8_t (&cdb)[6], ScsiDirection direction, uint8_t* data, uint32_t& length,
               uint32_t timeoutSeconds) override;

 private:
  int fd;
  SgIoFunction sgIo;
};
