// Template read and write over a pty to the simulated reader, which paces its
// bytes at 115200 baud. Prints the median measured time / ideal time, where
// the ideal is the bytes on the wire (10 bits each) plus the protocol's own
// waits.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "support/temp_home.h"
#include "link/communication.h"
#include "reader-sim/reader_sim.h"
#include "wire_limit.h"

namespace {

constexpr int ROUNDS = 30;

// Median time of one transfer in ms: the machine is shared, and the median
// keeps a stray pause of another process out of the figure.
double MedianMs(const std::function<bool()>& transfer, int& failures) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> times;
  for (int i = 0; i < ROUNDS; ++i) {
    Clock::time_point start = Clock::now();
    failures += transfer() ? 0 : 1;
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  ScopedTempHome home;
  PtyBus bus("COM1");
  SimReaderConfig config;
  config.id = 1;
  config.users = 1;
  bus.AddReader(config);
  bus.SetPacing(true, BENCH_BAUD);
  if (!bus.Ok() || !bus.Start()) {
    std::fprintf(stderr, "template_transfer_bench: no simulated reader\n");
    return 1;
  }

  CSerial serial;
  PacketBuffer buffer;
  CCommunication connection(serial, buffer);
  if (connection.OpenLink(LINK_SERIAL, 0, 4, 1, false) != LINK_OPEN) {
    std::fprintf(stderr, "template_transfer_bench: COM1 did not open\n");
    return 1;
  }

  FingerTemplate fingerTemplate{};
  int failures = 0;
  double readMs = MedianMs([&] { return connection.ReadTemplate(1, 0, &fingerTemplate) == RESULT_OK; }, failures);
  double writeMs =
      MedianMs([&] { return connection.WriteTemplate(1, 1, 0, fingerTemplate) == RESULT_OK; }, failures);

  double readIdeal = WireMs(ReadBytes(TEMPLATE_SIZE));
  double writeIdeal = WireMs(TEMPLATE_WRITE_BYTES) + DATA_PACKET_WAIT_MS;
  std::printf("template read : %.2f ms, ideal %.2f ms, ratio %.3f\n", readMs, readIdeal, readMs / readIdeal);
  std::printf("template write: %.2f ms, ideal %.2f ms, ratio %.3f\n", writeMs, writeIdeal, writeMs / writeIdeal);
  if (failures) std::printf("failed transfers: %d of %d\n", failures, 2 * ROUNDS);
  return 0;
}
