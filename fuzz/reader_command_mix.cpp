/*
 * Runs at most three reader commands per call, each picked by one input byte modulo 18, with ids
 * and finger or option numbers read from the bytes that follow. FuzzReaderCommands sends every
 * command through the exchange the caller passes, so the replies the commands parse come from the
 * same FuzzInput that chose them. Cases 14 and 15 call the exchange itself, with no command around
 * the packet.
 */
#include "reader_command_mix.h"

#include <vector>

#include "protocol/packet_frame.h"

void RunCommandMix(FuzzInput& input, IExchange& exchange, PacketBuffer& buffer) {
  FuzzReaderCommands commands(buffer, exchange);
  // Static, so the IMAGE_SIZE buffer is allocated once per process rather than on every ReadImage
  // step.
  static std::vector<uint8_t> image(IMAGE_SIZE);
  // Input that runs out partway through a step still finishes that step, because Byte then returns
  // 0.
  for (int step = 0; step < 3 && !input.Empty(); ++step) {
    const uint8_t choice = input.Byte();
    DeviceInfoBlock info;
    FingerTemplate fingerTemplate;
    EnrollCounts counts;
    DeviceUserInfo user;
    uint32_t version = 0;
    uint8_t value = 0;
    // Aggregate initialisation fills the 28 bytes after the four digits with zeros.
    const uint8_t password[32] = {'1', '2', '3', '4'};  // longer than any password field
    switch (choice % 18) {
      case 0: commands.TestConnection(); break;
      case 1: commands.GetDeviceInfo(&info); break;
      case 2: commands.VerifyDevicePassword(password); break;
      // C++ leaves argument evaluation order unspecified, so which of U16 and Byte reads the
      // earlier input bytes is up to the compiler.
      case 3: commands.ReadTemplate(input.U16(), input.Byte() % 3, &fingerTemplate); break;
      case 4: commands.GetFirmwareVersion(&version); break;
      case 5: commands.DetectFingerRelease(); break;
      case 6: commands.DetectCard(); break;
      case 7: commands.GetEnrollCounts(&counts); break;
      case 8: commands.GetUserInfo(input.U16(), &user); break;
      case 9: commands.GetDetectThreshold(&value); break;
      case 10: commands.AdjustBrightness(&value); break;
      case 11:
        commands.EnrollFinger(input.U16(), input.Byte() % 3, 0, input.Byte() % 4);
        // The two duplicate queries run straight after the enrol, so their reply parsing meets
        // whatever bytes follow the enrol's exchange.
        commands.DuplicateUserId();
        commands.DuplicateFinger();
        break;
      case 12:
        commands.EnrollCard(input.U16(), 0, input.Byte() % 3);
        commands.EnrolledCardId();
        break;
      case 13: commands.ReadImage(image.data()); break;
      case 14: exchange.ReceiveDataPacket(input.U16()); break;
      case 15: exchange.SendCommandPacket(input.U16()); break;
      case 16: commands.DetectFinger(); break;
      case 17: commands.DeleteUser(input.U16()); break;
    }
  }
}
