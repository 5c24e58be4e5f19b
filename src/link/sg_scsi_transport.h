#pragma once
// Pass-through to a USB reader on Linux: ioctl(SG_IO) on its SCSI generic
// node. The kernel lets vendor opcodes through on /dev/sgN opened read-write.
#include <memory>
#include <string>

#include "link/scsi_transport.h"

class CSgScsiTransport : public IScsiTransport {
 public:
  // Takes ownership of `fd`.
  explicit CSgScsiTransport(int openFd) : fd(openFd) {}
  ~CSgScsiTransport() override;
  CSgScsiTransport(const CSgScsiTransport&) = delete;
  CSgScsiTransport& operator=(const CSgScsiTransport&) = delete;

  // nullptr when the node cannot be opened read-write.
  static std::unique_ptr<CSgScsiTransport> Open(const std::string& path);

  bool Execute(const uint8_t (&cdb)[6], ScsiDirection direction, uint8_t* data, uint32_t& length,
               uint32_t timeoutSeconds) override;

 private:
  int fd;
};
