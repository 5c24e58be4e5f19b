// Whole transfers against a simulated reader that paces its bytes at 115200
// baud: reader -> PC of 500 users with two fingers each (a new reader copied
// whole), then PC -> reader of the same 500 users (cards and templates to a
// connected reader). Prints the time per template and the ratio of the
// measured time to the ideal one: every byte of every exchange on the wire
// (10 bits each) plus the waits the protocol requires (10 ms before each
// data packet the host sends).
//
// On a machine so loaded that the simulated reader's thread misses the line's
// 30 ms inter-byte limit, an exchange fails and the transfer ends there; the
// attempt is then reported with the users it finished, and the next attempt
// starts afresh.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "link/communication.h"
#include "reader-sim/reader_sim.h"
#include "store/record_store.h"
#include "support/temp_home.h"
#include "ui/transfer/transfer_operations.h"
#include "wire_limit.h"

namespace {

constexpr int USERS = 500;
constexpr int FINGERS = 2;
constexpr int ATTEMPTS = 3;
constexpr uint8_t SOURCE_ID = 1;

double UploadIdealMs(int users) {
  return WireMs(2 * PLAIN_BYTES + ReadBytes(DEVICE_INFO_SIZE) + users * (PLAIN_BYTES + FINGERS * ReadBytes(TEMPLATE_SIZE)));
}
double DownloadIdealMs(int users) { return DownloadLimitMs(users, FINGERS); }

// After a failed exchange the reader may still be sending its answer; the
// next attempt starts on a quiet line.
void LetTheLineSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }

// One attempt's line; `users` is how many it finished.
void Print(const char* what, int attempt, double ms, int users, double idealMs, int result) {
  const int templates = users * FINGERS;
  if (templates == 0) {
    std::printf("%s, attempt %d: ended with result %d before the first user\n", what, attempt, result);
    return;
  }
  std::printf("%s, attempt %d: %d users in %.1f s, %.2f ms per template (ideal %.2f), ratio %.3f", what, attempt,
              users, ms / 1000.0, ms / templates, idealMs / templates, ms / idealMs);
  if (result != 0) std::printf("  (ended early with result %d)", result);
  std::printf("\n");
}

int StoredUsers(CRecordStore& store) {
  int users = 0;
  EnrollHeader header{};
  for (bool more = store.FirstEnroll(header); more; more = store.NextEnroll(header))
    users += header.fingerFlags[0] && header.fingerFlags[1];
  return users;
}

int WrittenUsers(const SimReader& reader) {
  int users = 0;
  for (const SimUser& user : reader.Users()) users += user.hasTemplate[0] && user.hasTemplate[1];
  return users;
}

}  // namespace

int main() {
  ScopedTempHome home;
  PrintLoadAverage();

  PtyBus bus("COM1");
  bus.AddReader({.id = SOURCE_ID, .users = USERS});
  for (int attempt = 1; attempt <= ATTEMPTS; ++attempt) bus.AddReader({.id = static_cast<uint8_t>(1 + attempt)});
  bus.SetPacing(true, BENCH_BAUD);
  if (!bus.Ok() || !bus.Start()) {
    std::fprintf(stderr, "whole_transfer_bench: no simulated reader\n");
    return 1;
  }
  CSerial serial;
  PacketBuffer buffer;
  SimReaderDiscovery noUsb;
  CCommunication connection(serial, buffer, noUsb);
  QuietReport report;
  CRecordStore store;
  std::string directory;

  // Reader -> PC: the new reader, as the Connection Setting dialog leaves its link.
  std::string best;  // the attempt that stored the most users feeds the download
  int bestUsers = -1;
  for (int attempt = 1; attempt <= ATTEMPTS; ++attempt) {
    directory = BenchStoreDirectory(home, std::to_string(attempt));
    if (store.Open(std::u16string(directory.begin(), directory.end())) != 0 ||
        connection.OpenLink(LINK_SERIAL, 0, 4, SOURCE_ID, false) != LINK_OPEN)
      return 1;
    TransferJob upload;
    upload.operation = OP_UPLOAD_NEW_DEVICE;
    upload.sourceDeviceId = SOURCE_ID;
    upload.newDeviceName = u"Bench";
    auto start = std::chrono::steady_clock::now();
    int result = RunTransfer(connection, store, upload, report);
    double ms = MsSince(start);
    int users = StoredUsers(store);
    Print("reader -> PC", attempt, ms, users, UploadIdealMs(users), result);
    store.Close();
    if (users > bestUsers) {
      if (!best.empty()) std::filesystem::remove_all(best);
      best = directory;
      bestUsers = users;
    } else {
      std::filesystem::remove_all(directory);
    }
    if (result == 0) break;
    LetTheLineSettle();
  }
  if (store.Open(std::u16string(best.begin(), best.end())) != 0) return 1;

  // PC -> reader: the users the PC now holds, card and both fingers, to a reader of their own.
  std::vector<uint32_t> selected;
  EnrollHeader header{};
  for (bool more = store.FirstEnroll(header); more; more = store.NextEnroll(header)) selected.push_back(header.userId);
  for (int attempt = 1; attempt <= ATTEMPTS && !selected.empty(); ++attempt) {
    const uint8_t target = static_cast<uint8_t>(1 + attempt);
    if (connection.OpenLink(LINK_SERIAL, 0, 4, target, false) != LINK_OPEN) return 1;
    TransferJob download;
    download.operation = OP_DOWNLOAD_NEW_DEVICE;
    download.sourceDeviceId = SOURCE_ID;
    download.selectedUserIds = selected;
    auto start = std::chrono::steady_clock::now();
    int result = RunTransfer(connection, store, download, report);
    double ms = MsSince(start);
    int users = WrittenUsers(*bus.Readers().at(attempt));
    Print("PC -> reader", attempt, ms, users, DownloadIdealMs(users), result);
    if (result == 0) break;
    LetTheLineSettle();
  }

  store.Close();
  std::filesystem::remove_all(best);
  return 0;
}
