// The bytes a reader sends down the serial line, against the serial
// exchanges and the command set's reply parsing.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "link/serial_exchange.h"
#include "platform/message_box.h"
#include "reader_command_mix.h"

namespace {

// Every read gets as many of the peer's bytes as a two-byte prefix allows:
// short answers, pauses (0) and floods all come from the input.
class FuzzSerial : public CSerial {
 public:
  explicit FuzzSerial(FuzzInput& bytes) : input(bytes) {}
  uint32_t Write(const uint8_t*, uint32_t length, uint32_t* written, SerialCompletion*, uint32_t) override {
    if (written) *written = length;
    return SERIAL_OK;
  }
  uint32_t Read(uint8_t* buffer, uint32_t length, uint32_t* bytesRead, SerialCompletion*, uint32_t) override {
    if (input.Empty()) return SERIAL_TIMEOUT;
    const uint32_t offered = input.U16();
    const uint32_t n = static_cast<uint32_t>(input.Take(buffer, offered < length ? offered : length));
    if (bytesRead) *bytesRead = n;
    return SERIAL_OK;
  }

 private:
  FuzzInput& input;
};

class SilentBoxes : public IMessageBoxes {
 public:
  int Show(const std::u16string&, const std::u16string&, MessageBoxIcon, MessageBoxButtons) override {
    return ID_OK;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SilentBoxes boxes;
  SetMessageBoxes(&boxes);
  FuzzInput input(data, size);
  FuzzSerial serial(input);
  PacketBuffer buffer{};
  CSerialExchange exchange(serial, buffer);
  RunCommandMix(input, exchange, buffer);
  return 0;
}
