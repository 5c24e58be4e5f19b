#pragma once
// The line's limit for the transfer benches: the bytes of each exchange on
// the wire at 10 bits a byte, plus the waits the protocol itself requires
// (10 ms before each data packet the host sends). A bench prints its measured
// time as a ratio to this.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "protocol/packet_frame.h"
#include "protocol/reader_types.h"
#include "support/temp_home.h"
#include "ui/transfer/transfer_operations.h"

constexpr uint32_t BENCH_BAUD = 115200;

inline double WireMs(size_t bytes, uint32_t baud = BENCH_BAUD) {
  return static_cast<double>(bytes) * 10.0 * 1000.0 / baud;
}

// Command and reply.
constexpr size_t PLAIN_BYTES = 26 + 26;
// Command and reply, then the reader's data packet (result, error, payload).
constexpr size_t ReadBytes(size_t payload) { return PLAIN_BYTES + PACKET_HEADER_SIZE + 4 + payload + 2; }
// Command and reply, the host's data packet (user, finger, level, template),
// then the reader's verdict packet.
constexpr size_t TEMPLATE_WRITE_BYTES =
    PLAIN_BYTES + (PACKET_HEADER_SIZE + 504 + 2) + (PACKET_HEADER_SIZE + 4 + 2);
constexpr double DATA_PACKET_WAIT_MS = 10.0;
// Writing `users` users, each with a card and `fingers` templates, to a reader;
// with `readBack`, every template is read back after it is written.
inline double DownloadLimitMs(size_t users, size_t fingers, bool readBack = false) {
  const size_t perTemplate = TEMPLATE_WRITE_BYTES + (readBack ? ReadBytes(TEMPLATE_SIZE) : 0);
  return WireMs(users * (PLAIN_BYTES + fingers * perTemplate)) +
         static_cast<double>(users * fingers) * DATA_PACKET_WAIT_MS;
}
// A registered reader's connect: TestConnection, VerifyDevicePassword, GetDeviceInfo.
constexpr size_t CONNECT_BYTES = 2 * PLAIN_BYTES + ReadBytes(DEVICE_INFO_SIZE);

// A transfer's report that keeps nothing: the benches time the link, not the log.
class QuietReport : public ITransferReport {
 public:
  void Log(const std::u16string&) override {}
  void Progress(int) override {}
  bool CancelRequested() override { return false; }
};

inline double MsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Where a bench keeps its record files: tmpfs where there is one, so the
// figures are the link's and not a disk's syncs. Ends with a separator.
inline std::string BenchStoreDirectory(const ScopedTempHome& home, const std::string& name) {
  const std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : home.Root();
  const std::string directory = base + "/veyra-bench-" + std::to_string(getpid()) + "-" + name + "/";
  std::filesystem::create_directories(directory);
  return directory;
}

// The machine is shared: a figure is read beside the load it was taken under.
inline void PrintLoadAverage() {
  double load[1] = {0};
  getloadavg(load, 1);
  std::printf("load average %.1f\n", load[0]);
}
