#pragma once
// The far end of a real pseudo-terminal: the port under test opens the slave
// side by its path, the test reads and writes the master side as the reader.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ticks.h"

class PtyPeer {
 public:
  PtyPeer() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    char name[128];
    if (ptsname_r(master, name, sizeof name) == 0) slavePath = name;
  }
  ~PtyPeer() { Hangup(); }
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  bool Ready() const { return master >= 0 && !slavePath.empty(); }
  const std::string& SlavePath() const { return slavePath; }

  // Writes everything, blocking while the port has not read enough to make room.
  bool Send(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = write(master, bytes.data() + sent, bytes.size() - sent);
      if (n < 0) return false;
      sent += size_t(n);
    }
    return true;
  }

  // What the port sent, up to `count` bytes or until `timeoutMs` passes.
  std::vector<uint8_t> Receive(size_t count, uint32_t timeoutMs = 2000) {
    std::vector<uint8_t> bytes;
    uint64_t end = TickMs() + timeoutMs;
    while (bytes.size() < count) {
      uint64_t now = TickMs();
      if (now >= end) break;
      pollfd watch{master, POLLIN, 0};
      int ready = poll(&watch, 1, int(end - now));
      if (ready == 0) continue;
      if (ready < 0 || !(watch.revents & POLLIN)) break;  // the port side is closed
      uint8_t chunk[4096];
      size_t want = count - bytes.size() < sizeof chunk ? count - bytes.size() : sizeof chunk;
      ssize_t n = read(master, chunk, want);
      if (n <= 0) break;
      bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
  }

  // The slave's line settings (a pty master reports its slave's termios).
  termios SlaveSettings() const {
    termios settings{};
    tcgetattr(master, &settings);
    return settings;
  }

  // The reader goes away: the port sees a hung-up line.
  void Hangup() {
    if (master >= 0) close(master);
    master = -1;
  }

 private:
  int master = -1;
  std::string slavePath;
};
