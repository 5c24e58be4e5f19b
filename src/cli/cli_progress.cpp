/*
 * Interleaves whole log lines with one redrawable progress line on the stream. Each public method
 * takes the mutex and erases the drawn progress line before writing. Afterwards it redraws the
 * line, but only when there is text that differs from what is on screen. Log keeps a partial line
 * in pending until its newline arrives.
 */
#include "cli/cli_progress.h"

#include <unistd.h>

#include "platform/text_codec.h"
#include "platform/ticks.h"

namespace {
// A carriage return, then the ANSI erase-to-end-of-line sequence, so the next write starts on a
// blank line at column 0.
constexpr const char* CLEAR_LINE = "\r\033[K";
}  // namespace

CCliProgress::CCliProgress(std::FILE* stream, bool isTerminal, Clock clock)
    : output(stream), terminal(isTerminal), now(std::move(clock)), startMs(now()) {}

CCliProgress::CCliProgress() : CCliProgress(stderr, isatty(STDERR_FILENO) == 1, TickMs) {}

std::string ProgressLineText(uint64_t done, uint64_t total, uint64_t elapsedMs) {
  std::string line =
      std::to_string(done) + "/" + (total ? std::to_string(total) : std::string("?")) + " users";
  if (done == 0 || elapsedMs == 0) return line;
  // Example: 37 done in 3000 ms gives 12.33/s; with total 200, (163 / 12.33) + 0.5 = 13.7,
  // truncated to 13 s, shown as "0:13 left".
  const double rate = static_cast<double>(done) * 1000.0 / static_cast<double>(elapsedMs);
  char text[64];
  std::snprintf(text, sizeof text, "  %.1f/s", rate);
  line += text;
  // This guard keeps total - done from wrapping when done runs past total. A total of 0 (not
  // known) with done above 0 also skips the time left.
  if (total >= done) {
    const auto left = static_cast<uint64_t>(static_cast<double>(total - done) / rate + 0.5);
    std::snprintf(text, sizeof text, "  %llu:%02llu left", static_cast<unsigned long long>(left / 60),
                  static_cast<unsigned long long>(left % 60));
    line += text;
  }
  return line;
}

void CCliProgress::ClearLine() {
  if (drawn.empty()) return;
  std::fputs(CLEAR_LINE, output);
  drawn.clear();
}

void CCliProgress::DrawLine() {
  // Off a terminal progress stays empty, so nothing is ever drawn and ClearLine never writes.
  if (!terminal || progress.empty() || drawn == progress) return;
  std::fputs(CLEAR_LINE, output);
  std::fputs(progress.c_str(), output);
  drawn = progress;
}

void CCliProgress::Log(const std::u16string& text) {
  std::lock_guard<std::mutex> guard(lock);
  // Box and log texts end lines with "\r\n"; a terminal wants "\n".
  for (char c : ToUtf8(text)) {
    if (c == '\r') continue;
    pending += c;
    if (c != '\n') continue;
    ClearLine();
    std::fputs(pending.c_str(), output);
    pending.clear();
  }
  DrawLine();
  std::fflush(output);
}

void CCliProgress::Show(uint64_t done, uint64_t total) {
  std::lock_guard<std::mutex> guard(lock);
  if (!terminal) return;
  progress = ProgressLineText(done, total, now() - startMs);
  DrawLine();
  std::fflush(output);
}

void CCliProgress::Interject(const std::function<void()>& write) {
  std::lock_guard<std::mutex> guard(lock);
  // A log line begun stays held back and ends after the message.
  ClearLine();
  std::fflush(output);
  write();
  DrawLine();
  std::fflush(output);
}

void CCliProgress::Finish() {
  std::lock_guard<std::mutex> guard(lock);
  ClearLine();
  progress.clear();
  if (!pending.empty()) std::fputs((pending + "\n").c_str(), output);
  pending.clear();
  std::fflush(output);
}
