/*
 * Runs the simulated bus. The constructor opens a pseudo-terminal master, holds the slave open in
 * raw mode and links the port name to it. Start runs Serve on a thread that polls the master and
 * an eventfd, feeds the bytes it reads to a FrameScanner and hands each packet to Dispatch.
 * Dispatch picks a reader, and Send writes that reader's answer back. Stop sets stopping and
 * writes the eventfd, which wakes every wait in Serve, WaitStop and WriteAll. master is assigned
 * last, so Ok() is true only after the whole constructor has succeeded.
 */
#include "reader-sim/pty_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/paths.h"
#include "platform/ticks.h"
#include "protocol/packet_frame.h"
#include "reader-sim/frame_scanner.h"

namespace {

// A partial packet older than this is noise: the host has given up on it.
constexpr int IDLE_DROP_MS = 100;
// A host that reads nothing for this long has gone; the rest is dropped.
constexpr uint64_t WRITE_STALL_MS = 3000;

// Any speed outside this table gives 0, which PacingBaud turns into 115200.
uint32_t SpeedToBaud(speed_t speed) {
  switch (speed) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
  }
}

}  // namespace

PtyBus::PtyBus(std::string portName) : port(std::move(portName)) {
  // The descriptor stays local until every step has succeeded, so each failure path closes it and
  // leaves master at -1.
  int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  if (grantpt(fd) != 0 || unlockpt(fd) != 0 || !ptsname(fd)) {
    close(fd);
    return;
  }
  slavePath = ptsname(fd);
  slaveHold = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slaveHold < 0) {
    close(fd);
    return;
  }
  // Raw from the start: an echoing line would hand the host's bytes back.
  termios tio{};
  tcgetattr(slaveHold, &tio);
  cfmakeraw(&tio);
  cfsetispeed(&tio, B115200);
  cfsetospeed(&tio, B115200);
  tcsetattr(slaveHold, TCSANOW, &tio);
  // The master is non-blocking so that neither read nor write can stall Serve; WriteAll retries on
  // EAGAIN.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);

  linkPath = PortMapDirectory() + port;
  // Removes any earlier link or file with the same name, so symlink does not fail because the name
  // exists.
  unlink(linkPath.c_str());
  if (symlink(slavePath.c_str(), linkPath.c_str()) != 0) {
    close(slaveHold);
    slaveHold = -1;
    close(fd);
    return;
  }
  wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  master = fd;
}

PtyBus::~PtyBus() {
  Stop();
  // The link is touched only when the constructor got as far as creating it.
  if (!linkPath.empty() && master >= 0) {
    // Only our own link: another bus may have taken the name since.
    char target[4096];
    // readlink does not add a terminator, so only the n bytes it returns are compared.
    ssize_t n = readlink(linkPath.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == slavePath) unlink(linkPath.c_str());
  }
  if (wakeFd >= 0) close(wakeFd);
  if (slaveHold >= 0) close(slaveHold);
  if (master >= 0) close(master);
}

SimReader& PtyBus::AddReader(const SimReaderConfig& config) {
  std::lock_guard lock(readersMutex);
  readers.push_back(std::make_unique<SimReader>(config));
  return *readers.back();
}

std::vector<SimReader*> PtyBus::Readers() const {
  std::lock_guard lock(readersMutex);
  std::vector<SimReader*> all;
  for (const auto& r : readers) all.push_back(r.get());
  return all;
}

void PtyBus::SetPacing(bool on, uint32_t baud) {
  pacingBaud = baud;
  pacing = on;
}

bool PtyBus::Start() {
  // On a failed bus Start returns false. On a running bus it returns true without starting a
  // second thread.
  if (!Ok() || thread.joinable()) return Ok();
  stopping = false;
  thread = std::thread([this] { Serve(); });
  return true;
}

void PtyBus::Stop() {
  if (!thread.joinable()) return;
  stopping = true;
  uint64_t one = 1;
  // Makes wakeFd readable, so a poll in Serve or WriteAll returns at once.
  ssize_t ignored = write(wakeFd, &one, sizeof one);
  (void)ignored;
  thread.join();
}

bool PtyBus::WaitStop(uint32_t ms) {
  // wakeFd is never read, so once Stop has written it this poll returns immediately every time.
  pollfd fds{wakeFd, POLLIN, 0};
  poll(&fds, 1, static_cast<int>(ms));
  return stopping;
}

uint32_t PtyBus::PacingBaud() const {
  // A fixed baud takes precedence. Otherwise the line's output speed is used, with 115200 when it
  // cannot be read or is not in the table.
  if (pacingBaud) return pacingBaud;
  termios tio{};
  if (tcgetattr(master, &tio) != 0) return 115200;
  uint32_t baud = SpeedToBaud(cfgetospeed(&tio));
  return baud ? baud : 115200;
}

void PtyBus::Serve() {
  FrameScanner scanner;
  HostPacket packet;
  uint8_t chunk[4096];
  while (!stopping) {
    pollfd fds[2] = {{master, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    // A timeout is set only while a partial packet is pending; with nothing pending the thread
    // waits until bytes arrive or Stop is called.
    int ready = poll(fds, 2, scanner.Pending() ? IDLE_DROP_MS : -1);
    if (stopping) break;
    // The host has been silent for IDLE_DROP_MS with bytes still pending. Each round drops the
    // first byte and rescans, until the buffer is empty or a packet is found.
    if (ready == 0) {
      while (!stopping && scanner.Pending()) {
        scanner.SkipStalled();
        while (!stopping && scanner.Next(packet)) Dispatch(packet.bytes, packet.kind == HostPacketKind::Command);
      }
      skippedBytes = scanner.SkippedBytes();
      continue;
    }
    if (ready < 0) {
      if (errno != EINTR) break;
      continue;
    }
    if (!(fds[0].revents & POLLIN)) {
      // On hang-up or error the loop pauses for 10 ms (or until stop) instead of spinning on poll.
      if (fds[0].revents & (POLLHUP | POLLERR)) WaitStop(10);
      continue;
    }
    ssize_t n = read(master, chunk, sizeof chunk);
    // A read of 0 bytes or a failed read, including EAGAIN, is simply retried on the next poll.
    if (n <= 0) continue;
    scanner.Feed(chunk, static_cast<size_t>(n));
    while (!stopping && scanner.Next(packet)) Dispatch(packet.bytes, packet.kind == HostPacketKind::Command);
    skippedBytes = scanner.SkippedBytes();
  }
}

void PtyBus::Dispatch(const std::vector<uint8_t>& packet, bool command) {
  SimReader* target = nullptr;
  if (command) {
    // Id 0 goes to the first reader added; any other id goes to the first reader with that id.
    uint8_t id = packet[OFFSET_DEVICE_ID];
    std::lock_guard lock(readersMutex);
    for (const auto& r : readers) {
      if (id == 0 || r->Id() == id) {
        target = r.get();
        break;
      }
    }
    // Any command cancels a pending data phase, so a stray data packet after it goes unanswered.
    dataReader = nullptr;
  } else {
    target = dataReader;
  }
  if (!target) return;
  SimAnswer answer = command ? target->OnCommandPacket(packet.data()) : target->OnDataPacket(packet.data(), packet.size());
  // Only a reader that is still awaiting data after its command receives the next data packet; a
  // data packet itself clears the choice.
  dataReader = command && target->AwaitingData() ? target : nullptr;
  Send(answer, packet.size());
}

void PtyBus::Send(const SimAnswer& answer, size_t incomingBytes) {
  if (pacing) {
    uint32_t baud = PacingBaud();
    // The wait is the incoming bytes times 10 bits, over the baud, in milliseconds. For example,
    // 26 bytes at 9600 baud is 260000 / 9600, which gives 27 ms.
    if (WaitStop(static_cast<uint32_t>(incomingBytes * 10 * 1000 / baud))) return;
  }
  if (answer.delayMs && WaitStop(answer.delayMs)) return;
  // The data packet follows only after the reply has been written in full.
  if (!answer.reply.empty() && !WriteAll(answer.reply.data(), answer.reply.size())) return;
  if (!answer.data.empty()) WriteAll(answer.data.data(), answer.data.size());
}

// Writes to the master side, paced when asked. A full line buffer means the
// host has not read yet; the write waits for it, but not forever.
bool PtyBus::WriteAll(const uint8_t* data, size_t length) {
  using Clock = std::chrono::steady_clock;
  const bool paced = pacing;
  const uint32_t baud = paced ? PacingBaud() : 0;
  // About 10 ms of line time per chunk keeps the gaps far below the host's
  // 30 ms inter-byte limit.
  const size_t step = paced ? std::max<size_t>(1, baud / 1000) : length;
  const auto start = Clock::now();
  size_t sent = 0;
  uint64_t lastProgress = TickMs();
  while (sent < length) {
    if (stopping) return false;
    size_t want = std::min(step, length - sent);
    if (paced) {
      // Each chunk is due when the line would have carried every byte up to its end. For example,
      // at 9600 baud the first 9 bytes are due after 9 * 10 * 1000000 / 9600 = 9375 µs.
      auto due = start + std::chrono::microseconds(static_cast<uint64_t>(sent + want) * 10 * 1000000 / baud);
      std::this_thread::sleep_until(due);
    }
    size_t done = 0;
    while (done < want) {
      ssize_t n = write(master, data + sent + done, want - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        lastProgress = TickMs();
        continue;
      }
      // EAGAIN (the buffer is full) and EINTR are retried; any other error ends the write.
      if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
      // Gives up when no byte has gone out for WRITE_STALL_MS, even though data remains.
      if (TickMs() - lastProgress > WRITE_STALL_MS) return false;
      pollfd fds[2] = {{master, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
      // Waits up to 50 ms for room in the buffer or for a stop.
      poll(fds, 2, 50);
      if (stopping) return false;
    }
    sent += done;
  }
  return true;
}
