// The answers a USB reader gives to the vendor SCSI commands, against the
// USB exchanges, the reader identification and the command set.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "link/usb_exchange.h"
#include "reader_command_mix.h"

namespace {

// A data-in transfer takes a two-byte prefix: bit 15 fails the transfer,
// the rest is how many bytes arrive (at most what was asked for).
class FuzzScsi : public IScsiTransport {
 public:
  explicit FuzzScsi(FuzzInput& bytes) : input(bytes) {}
  bool Execute(const uint8_t (&)[6], ScsiDirection direction, uint8_t* data, uint32_t& length,
               uint32_t) override {
    if (direction == ScsiDirection::Out) return true;
    if (input.Empty()) return false;
    const uint16_t prefix = input.U16();
    if (prefix & 0x8000) return false;
    const uint32_t wanted = prefix < length ? prefix : length;
    length = static_cast<uint32_t>(input.Take(data, wanted));
    return true;
  }

 private:
  FuzzInput& input;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  FuzzScsi scsi(input);
  PacketBuffer buffer{};
  if (input.Byte() & 1) {
    uint8_t record[USB_IDENTIFY_RECORD_SIZE] = {};
    if (UsbIdentify(&scsi, record) == 0) IsReaderRecord(record);
  }
  // No pause between polls, and few of them: the bound itself is what counts.
  CUsbExchange exchange(scsi, buffer, UsbPolling{.maxReads = 4, .intervalMs = 0});
  RunCommandMix(input, exchange, buffer);
  return 0;
}
