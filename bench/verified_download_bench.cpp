// PC -> three registered readers on one line paced at 115200 baud: 500 users,
// each with a card and two fingerprints, written to every reader, first
// without and then with verify after writing. Prints the time, the line's
// limit (every byte of every exchange on the wire at 10 bits a byte plus the
// protocol's own waits; with verify, of the writes and the read-backs) and
// the ratio of the two. Each run writes to readers that start empty.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "link/communication.h"
#include "reader-sim/reader_sim.h"
#include "store/record_store.h"
#include "support/reader_record.h"
#include "support/temp_home.h"
#include "ui/transfer/transfer_operations.h"
#include "wire_limit.h"

namespace {

constexpr uint32_t USERS = 500;
constexpr size_t FINGERS = 2;
constexpr uint8_t SOURCE_ID = 1;
const std::vector<uint8_t> TARGETS = {2, 3, 4};

// The source reader's users as the PC holds them: a card and fingers 0 and 1.
bool FillSource(CRecordStore& store, std::vector<uint32_t>& users) {
  if (store.PutDevice(SOURCE_ID, ReaderRecord({.id = SOURCE_ID, .name = u"Source"}))) return false;
  for (uint8_t target : TARGETS)
    if (store.PutDevice(
            target,
            ReaderRecord(
                {.id = target, .name = u"Door " + std::u16string(1, static_cast<char16_t>(u'0' + target))})))
      return false;
  for (uint32_t user = 1; user <= USERS; ++user) {
    FingerTemplate fingerTemplate;
    for (size_t i = 0; i < TEMPLATE_SIZE; ++i) fingerTemplate.bytes[i] = static_cast<uint8_t>(user * 7 + i);
    if (store.AddEnrollUser(SOURCE_ID, user) != STORE_OK ||
        store.SetEnrollCard(SOURCE_ID, user, 0x00B00000 + user) != STORE_OK)
      return false;
    for (uint8_t finger = 0; finger < FINGERS; ++finger)
      if (store.AddTemplate(SOURCE_ID, user, finger, 0, fingerTemplate) != STORE_OK) return false;
    users.push_back(user);
  }
  return true;
}

// Users a reader holds whole: the card and both templates.
size_t WholeUsers(const SimReader& reader) {
  size_t users = 0;
  for (const SimUser& user : reader.Users())
    users += user.card != 0 && user.hasTemplate[0] && user.hasTemplate[1];
  return users;
}

bool RunDownload(CRecordStore& store, const std::vector<uint32_t>& users, bool verify) {
  for (uint8_t target : TARGETS) store.DeleteDeviceEnrolls(target);
  PtyBus bus("COM1");
  for (uint8_t target : TARGETS) bus.AddReader({.id = target, .password = "1234"});
  bus.SetPacing(true, BENCH_BAUD);
  if (!bus.Ok() || !bus.Start()) return false;
  CSerial serial;
  PacketBuffer buffer;
  SimReaderDiscovery noUsb;
  CCommunication connection(serial, buffer, noUsb);
  QuietReport report;

  TransferJob job;
  job.operation = OP_DOWNLOAD_REGISTERED;
  job.sourceDeviceId = SOURCE_ID;
  job.selectedUserIds = users;
  job.targetDeviceIds = TARGETS;
  job.verifyAfterWrite = verify;
  const auto start = std::chrono::steady_clock::now();
  const int result = RunTransfer(connection, store, job, report);
  const double ms = MsSince(start);

  double limitMs = 0;
  size_t written = 0;
  for (SimReader* reader : bus.Readers()) {
    const size_t whole = WholeUsers(*reader);
    written += whole;
    limitMs += WireMs(CONNECT_BYTES) + DownloadLimitMs(whole, FINGERS, verify);
  }
  std::printf("%-15s: %zu users on %zu readers in %.1f s, line limit %.1f s, ratio %.3f",
              verify ? "with verify" : "without verify", written, TARGETS.size(), ms / 1000.0,
              limitMs / 1000.0, ms / limitMs);
  if (verify) std::printf(", %d templates read back different", job.verifyMismatches);
  if (result != RESULT_OK) std::printf("  (ended with result %d)", result);
  std::printf("\n");
  return true;
}

}  // namespace

int main() {
  ScopedTempHome home;
  PrintLoadAverage();

  const std::string directory = BenchStoreDirectory(home, "verified-download");
  CRecordStore store;
  std::vector<uint32_t> users;
  if (store.Open(std::u16string(directory.begin(), directory.end())) != 0 || !FillSource(store, users)) {
    std::fprintf(stderr, "verified_download_bench: the PC's records could not be written\n");
    return 1;
  }
  int status = 0;
  for (bool verify : {false, true}) {
    if (!RunDownload(store, users, verify)) {
      std::fprintf(stderr, "verified_download_bench: no simulated reader\n");
      status = 1;
      break;
    }
  }
  store.Close();
  std::filesystem::remove_all(directory);
  return status;
}
