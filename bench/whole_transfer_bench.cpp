// Whole transfers against a simulated reader that paces its bytes at 115200
// baud: reader -> PC of 500 users with two fingers each (a new reader copied
// whole), then PC -> reader of the same 500 users (cards and templates to a
// connected reader). Prints the time per template and the ratio of the
// measured time to the ideal one: every byte of every exchange on the wire
// (10 bits each) plus the waits the protocol requires (10 ms before each
// data packet the host sends).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "link/communication.h"
#include "reader-sim/reader_sim.h"
#include "store/record_store.h"
#include "support/temp_home.h"
#include "ui/transfer/transfer_operations.h"

namespace {

constexpr uint32_t BAUD = 115200;
constexpr int USERS = 500;
constexpr int FINGERS = 2;

double WireMs(size_t bytes) { return static_cast<double>(bytes) * 10.0 * 1000.0 / BAUD; }

// Command and reply.
constexpr size_t PLAIN_BYTES = 26 + 26;
// Command and reply, then the reader's data packet (result, error, payload).
constexpr size_t ReadBytes(size_t payload) { return PLAIN_BYTES + PACKET_HEADER_SIZE + 4 + payload + 2; }
// Command and reply, the host's data packet (user, finger, level, template),
// then the reader's verdict packet.
constexpr size_t TEMPLATE_WRITE_BYTES = PLAIN_BYTES + (PACKET_HEADER_SIZE + 504 + 2) + (PACKET_HEADER_SIZE + 4 + 2);
constexpr double DATA_PACKET_WAIT_MS = 10.0;

int lastProgress = 0;

class QuietReport : public ITransferReport {
 public:
  void Log(const std::u16string&) override {}
  void Progress(int percent) override { lastProgress = percent; }
  bool CancelRequested() override { return false; }
};

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

void Print(const char* what, double ms, double idealMs, int result) {
  const int templates = USERS * FINGERS;
  std::printf("%s: %.1f s, %.2f ms per template (ideal %.2f), ratio %.3f%s\n", what, ms / 1000.0, ms / templates,
              idealMs / templates, ms / idealMs, result == 0 ? "" : "  FAILED");
  if (result != 0) std::printf("  result %d after %d%%\n", result, lastProgress);
}

}  // namespace

int main() {
  ScopedTempHome home;
  // tmpfs where there is one, so the figures are the link's and not a disk's syncs.
  const std::string directory =
      std::string(std::filesystem::exists("/dev/shm") ? "/dev/shm" : home.Root().c_str()) + "/veyra-bench/";
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);

  PtyBus bus("COM1");
  bus.AddReader({.id = 1, .users = USERS});
  bus.AddReader({.id = 2});
  bus.SetPacing(true, BAUD);
  CRecordStore store;
  if (!bus.Ok() || !bus.Start() || store.Open(std::u16string(directory.begin(), directory.end())) != 0) {
    std::fprintf(stderr, "whole_transfer_bench: no simulated reader or no store\n");
    return 1;
  }
  CSerial serial;
  PacketBuffer buffer;
  SimReaderDiscovery noUsb;
  CCommunication connection(serial, buffer, noUsb);

  // Reader -> PC: the new reader 1, as the Connection Setting dialog leaves its link.
  if (connection.OpenLink(LINK_SERIAL, 0, 4, 1, false) != LINK_OPEN) return 1;
  TransferJob upload;
  upload.operation = OP_UPLOAD_NEW_DEVICE;
  upload.sourceDeviceId = 1;
  upload.newDeviceName = u"Bench";
  QuietReport report;
  auto start = std::chrono::steady_clock::now();
  int result = RunTransfer(connection, store, upload, report);
  const double uploadMs = Ms(start);
  const double uploadIdeal = WireMs(2 * PLAIN_BYTES + ReadBytes(DEVICE_INFO_SIZE) +
                                    USERS * (PLAIN_BYTES + FINGERS * ReadBytes(TEMPLATE_SIZE)));
  Print("reader -> PC", uploadMs, uploadIdeal, result);

  // PC -> reader: the same users, card and both fingers, to reader 2.
  if (connection.OpenLink(LINK_SERIAL, 0, 4, 2, false) != LINK_OPEN) return 1;
  TransferJob download;
  download.operation = OP_DOWNLOAD_NEW_DEVICE;
  download.sourceDeviceId = 1;
  for (uint32_t user = 1; user <= USERS; ++user) download.selectedUserIds.push_back(user);
  start = std::chrono::steady_clock::now();
  result = RunTransfer(connection, store, download, report);
  const double downloadMs = Ms(start);
  const double downloadIdeal =
      WireMs(USERS * (PLAIN_BYTES + FINGERS * TEMPLATE_WRITE_BYTES)) + USERS * FINGERS * DATA_PACKET_WAIT_MS;
  Print("PC -> reader", downloadMs, downloadIdeal, result);

  store.Close();
  std::filesystem::remove_all(directory);
  return 0;
}
