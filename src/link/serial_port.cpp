#include "link/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/paths.h"
#include "platform/ticks.h"

namespace {

struct BaudSpeed {
  uint32_t baud;
  speed_t speed;
};

constexpr BaudSpeed BAUD_SPEEDS[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},
    {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
};

bool SpeedFor(uint32_t baud, speed_t& speed) {
  for (const BaudSpeed& entry : BAUD_SPEEDS) {
    if (entry.baud == baud) {
      speed = entry.speed;
      return true;
    }
  }
  return false;
}

// One transfer's time budget on the monotonic clock.
class Deadline {
 public:
  explicit Deadline(uint32_t timeoutMs)
      : infinite(timeoutMs == SERIAL_INFINITE), end(TickMs() + (infinite ? 0 : timeoutMs)) {}

  bool Passed(uint64_t now) const { return !infinite && now >= end; }
  // Milliseconds poll() may wait; -1 for ever.
  int64_t Remaining(uint64_t now) const { return infinite ? -1 : (now >= end ? 0 : int64_t(end - now)); }

 private:
  bool infinite;
  uint64_t end;
};

int PollMs(int64_t ms) { return ms < 0 ? -1 : (ms > INT_MAX ? INT_MAX : int(ms)); }

// A hung-up terminal polls as POLLHUP or POLLERR. With VMIN = VTIME = 0 a read
// of an empty queue returns 0 just like a hung-up line, so poll is what tells
// them apart.
bool LineFailed(short revents) { return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0; }

}  // namespace

CSerial::~CSerial() { Close(); }

uint32_t CSerial::Open(const std::string& name, uint32_t /*inputQueue*/, uint32_t /*outputQueue*/, bool withEvents) {
  lastError = 0;
  if (fd >= 0) return Finish(SERIAL_ALREADY_OPEN);

  std::string path = ResolvePortName(name);
  int port = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (port < 0) return Finish(errno);

  auto fail = [&](int error) {
    close(port);
    return Finish(static_cast<uint32_t>(error));
  };
  // The lock first: TIOCEXCL must never be left set on a port someone else holds.
  if (flock(port, LOCK_EX | LOCK_NB) != 0) return fail(errno);
  termios settings{};
  if (tcgetattr(port, &settings) != 0) return fail(errno);
  if (ioctl(port, TIOCEXCL) != 0) return fail(errno);

  // Raw bytes, no flow control, reads never block in the driver: the time-outs
  // live in the poll loops, since VMIN/VTIME count tenths and cannot say 30 ms.
  cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  settings.c_cflag &= ~CRTSCTS;
  settings.c_iflag &= ~(IXOFF | IXANY);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (tcsetattr(port, TCSANOW, &settings) != 0) {
    int error = errno;
    ioctl(port, TIOCNXCL);
    return fail(error);
  }

  fd = port;
  events = withEvents;
  eventResult = 0;
  eventMask = SERIAL_EV_BREAK | SERIAL_EV_ERR | SERIAL_EV_RXCHAR;
  interByteMs = SERIAL_INTER_BYTE_MS;
  return Finish(SERIAL_OK);
}

uint32_t CSerial::Close() {
  lastError = 0;
  if (fd < 0) return Finish(SERIAL_OK);
  ioctl(fd, TIOCNXCL);
  close(fd);  // the flock goes with the descriptor
  fd = -1;
  events = false;
  eventResult = 0;
  eventMask = 0;
  return Finish(SERIAL_OK);
}

uint32_t ApplyLineSettings(termios& settings, uint32_t baudRate, uint8_t dataBits, uint8_t parity,
                           uint8_t stopBits) {
  speed_t speed;
  if (!SpeedFor(baudRate, speed)) return EINVAL;
  tcflag_t size;
  switch (dataBits) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return EINVAL;
  }
  if (stopBits > 2) return EINVAL;

  cfsetispeed(&settings, speed);
  cfsetospeed(&settings, speed);
  settings.c_cflag = (settings.c_cflag & ~CSIZE) | size;
  settings.c_cflag &= ~(PARENB | PARODD | CMSPAR);
  settings.c_iflag &= ~INPCK;
  if (parity != 0) {
    settings.c_cflag |= PARENB;
    settings.c_iflag |= INPCK;
    if (parity == 1 || parity == 3) settings.c_cflag |= PARODD;  // odd, mark
    if (parity == 3 || parity == 4) settings.c_cflag |= CMSPAR;  // mark, space
  }
  // Linux gives one and a half stop bits for CSTOPB with 5 data bits.
  if (stopBits == 0)
    settings.c_cflag &= ~CSTOPB;
  else
    settings.c_cflag |= CSTOPB;
  return SERIAL_OK;
}

uint32_t CSerial::Configure(uint32_t baudRate, uint8_t dataBits, uint8_t parity, uint8_t stopBits) {
  lastError = 0;
  if (fd < 0) return Finish(SERIAL_NOT_OPEN);
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return Finish(errno);
  if (uint32_t invalid = ApplyLineSettings(settings, baudRate, dataBits, parity, stopBits)) return Finish(invalid);
  // A pty keeps 8 bits without parity; glibc reports that refusal as EINVAL.
  if (tcsetattr(fd, TCSANOW, &settings) != 0) return Finish(errno);
  return Finish(SERIAL_OK);
}

uint32_t CSerial::SetEventMask(uint32_t mask) {
  lastError = 0;
  if (fd < 0) return Finish(SERIAL_NOT_OPEN);
  eventMask = mask;
  return Finish(SERIAL_OK);
}

uint32_t CSerial::CheckTransferRules(SerialCompletion* record, uint32_t timeoutMs) const {
  if (!events && (record || timeoutMs != SERIAL_INFINITE)) return SERIAL_INVALID_FUNCTION;
  return SERIAL_OK;
}

uint32_t CSerial::WaitForEvent(SerialCompletion* record, uint32_t timeoutMs) {
  lastError = 0;
  eventResult = 0;
  if (fd < 0) return Finish(SERIAL_NOT_OPEN);
  if (uint32_t rule = CheckTransferRules(record, timeoutMs)) return Finish(rule);

  // Only a received character is observable here; breaks and line errors
  // are not reported by every tty driver.
  pollfd watch{fd, static_cast<short>((eventMask & SERIAL_EV_RXCHAR) ? POLLIN : 0), 0};
  Deadline deadline(record ? 0 : timeoutMs);
  for (;;) {
    watch.revents = 0;
    int ready = poll(&watch, 1, PollMs(deadline.Remaining(TickMs())));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Finish(errno);
    }
    if (ready > 0) {
      if (LineFailed(watch.revents)) return Finish(EIO);
      eventResult = SERIAL_EV_RXCHAR;
      if (record) record->pending = false;
      return Finish(SERIAL_OK);
    }
    if (record) {
      record->pending = true;
      return Finish(SERIAL_OK);
    }
    if (deadline.Passed(TickMs())) return Finish(SERIAL_TIMEOUT);
  }
}

uint32_t CSerial::SetHandshake(uint32_t mode) {
  lastError = 0;
  if (fd < 0) return Finish(SERIAL_NOT_OPEN);
  if (mode > 2) return Finish(SERIAL_BAD_MODE);
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return Finish(errno);

  // The modem lines first: a tty without them (a pty) refuses with ENOTTY
  // before anything has changed.
  int lines = TIOCM_DTR | TIOCM_RTS;
  if (mode == 1) {
    lines = TIOCM_DTR;  // DTR stays up as the handshake line; RTS belongs to CRTSCTS
    if (ioctl(fd, TIOCMBIS, &lines) != 0) return Finish(errno);
  } else if (ioctl(fd, TIOCMBIC, &lines) != 0) {
    return Finish(errno);
  }

  settings.c_cflag &= ~CRTSCTS;
  settings.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (mode == 1) settings.c_cflag |= CRTSCTS;
  if (mode == 2) settings.c_iflag |= IXON | IXOFF;
  if (tcsetattr(fd, TCSANOW, &settings) != 0) return Finish(errno);
  return Finish(SERIAL_OK);
}

uint32_t CSerial::SetReadTimeoutMode(uint32_t mode) {
  lastError = 0;
  if (fd < 0) return Finish(SERIAL_NOT_OPEN);
  if (mode > 1) return Finish(SERIAL_BAD_MODE);
  interByteMs = mode == 0 ? SERIAL_INTER_BYTE_MS : 0;
  return Finish(SERIAL_OK);
}

uint32_t CSerial::Write(const uint8_t* data, uint32_t length, uint32_t* bytesWritten, SerialCompletion* record,
                        uint32_t timeoutMs) {
  uint32_t localCount = 0;
  uint32_t& count = bytesWritten ? *bytesWritten : localCount;
  count = 0;
  lastError = 0;
  if (fd < 0) return Finish(SERIAL_NOT_OPEN);
  if (uint32_t rule = CheckTransferRules(record, timeoutMs)) return Finish(rule);

  if (record) {
    ssize_t written = length ? write(fd, data, length) : 0;
    if (written < 0 && errno != EAGAIN) return Finish(errno);
    count = written > 0 ? uint32_t(written) : 0;
    record->transferred = count;
    record->pending = count < length;
    return Finish(SERIAL_OK);
  }

  Deadline deadline(timeoutMs);
  while (count < length) {
    pollfd watch{fd, POLLOUT, 0};
    int ready = poll(&watch, 1, PollMs(deadline.Remaining(TickMs())));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Finish(errno);
    }
    if (ready > 0) {
      ssize_t written = write(fd, data + count, length - count);
      if (written > 0)
        count += uint32_t(written);
      else if (written < 0 && errno != EINTR && errno != EAGAIN)
        return Finish(errno);
      else if (LineFailed(watch.revents))
        return Finish(EIO);
      if (count == length) break;
    }
    if (deadline.Passed(TickMs())) return Finish(SERIAL_TIMEOUT);
  }
  return Finish(SERIAL_OK);
}

uint32_t CSerial::Read(uint8_t* buffer, uint32_t length, uint32_t* bytesRead, SerialCompletion* record,
                       uint32_t timeoutMs) {
  uint32_t localCount = 0;
  uint32_t& count = bytesRead ? *bytesRead : localCount;
  count = 0;
  lastError = 0;
  if (fd < 0) return Finish(SERIAL_NOT_OPEN);
  if (uint32_t rule = CheckTransferRules(record, timeoutMs)) return Finish(rule);

  if (record) {
    pollfd watch{fd, POLLIN, 0};
    if (poll(&watch, 1, 0) < 0) return Finish(errno);
    if (LineFailed(watch.revents)) return Finish(EIO);
    ssize_t got = length ? read(fd, buffer, length) : 0;
    if (got < 0 && errno != EAGAIN) return Finish(errno);
    count = got > 0 ? uint32_t(got) : 0;
    record->transferred = count;
    record->pending = count == 0 && length > 0;  // a read takes what is queued
    return Finish(SERIAL_OK);
  }

  // The gap is measured from the last byte this loop saw; the line counts as
  // quiet only when a poll then finds nothing, so a reader thread that was
  // itself held up never cuts a reply that is already queued.
  Deadline deadline(timeoutMs);
  uint64_t lastByte = 0;
  while (count < length) {
    uint64_t now = TickMs();
    bool gapRunning = count > 0 && interByteMs > 0;
    int64_t wait = deadline.Remaining(now);
    if (gapRunning) {
      int64_t gapLeft = int64_t(lastByte + interByteMs + 1) - int64_t(now);
      if (gapLeft < 0) gapLeft = 0;
      if (wait < 0 || gapLeft < wait) wait = gapLeft;
    }
    pollfd watch{fd, POLLIN, 0};
    int ready = poll(&watch, 1, PollMs(wait));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Finish(errno);
    }
    now = TickMs();
    if (ready == 0) {
      if (gapRunning && now - lastByte > interByteMs) break;
      if (deadline.Passed(now)) return Finish(SERIAL_TIMEOUT);
      continue;
    }
    ssize_t got = read(fd, buffer + count, length - count);
    if (got > 0) {
      count += uint32_t(got);
      lastByte = TickMs();
      if (count == length) break;
    } else if (LineFailed(watch.revents)) {
      return Finish(EIO);
    } else if (got < 0 && errno != EINTR && errno != EAGAIN) {
      return Finish(errno);
    }
    if (deadline.Passed(TickMs())) return Finish(SERIAL_TIMEOUT);
  }
  return Finish(SERIAL_OK);
}

uint32_t CSerial::Purge() {
  lastError = 0;
  if (fd < 0) return Finish(SERIAL_NOT_OPEN);
  if (tcflush(fd, TCIOFLUSH) != 0) return Finish(errno);
  return Finish(SERIAL_OK);
}
