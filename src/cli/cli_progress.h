#pragma once
// stderr during long work: the dialog's log lines as they complete and, when
// stderr is a terminal, one progress line under them (users done / total,
// rate, time left). The progress line is cleared before anything else is
// written and drawn again after, so it never breaks into a log line. When
// stderr is not a terminal only the log lines go out.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

class CCliProgress {
 public:
  using Clock = std::function<uint64_t()>;  // milliseconds
  CCliProgress(std::FILE* stream, bool terminal, Clock clock);
  // stderr, a terminal or not as it is.
  CCliProgress();
  ~CCliProgress() { Finish(); }
  CCliProgress(const CCliProgress&) = delete;
  CCliProgress& operator=(const CCliProgress&) = delete;

  // Text as a log pane takes it: pieces of lines ended by "\r\n" or "\n".
  // Each line goes out once it is whole. Thread-safe.
  void Log(const std::u16string& text);
  // `total` 0: not known yet.
  void Show(uint64_t done, uint64_t total);
  // Runs `write` (which writes whole lines to the stream) with the progress
  // line out of the way.
  void Interject(const std::function<void()>& write);
  // Writes a line still incomplete and takes the progress line away.
  void Finish();

 private:
  void ClearLine();
  void DrawLine();

  std::FILE* output;
  bool terminal;
  Clock now;
  uint64_t startMs;
  std::mutex lock;
  std::string pending;   // the start of a line not yet ended
  std::string drawn;     // the progress line on the screen, empty when none
  std::string progress;  // the progress line to draw
};

// "37/200 users  12.3/s  0:13 left"; rate and time left once there is a rate.
std::string ProgressLineText(uint64_t done, uint64_t total, uint64_t elapsedMs);
