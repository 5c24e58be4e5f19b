/*
 * Sends debug lines to one process-wide sink, or to stderr when the sink is empty. The same mutex
 * guards each write and each swap, so the sink cannot be replaced while it runs.
 */
#include "platform/debug_output.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::mutex sinkLock;
DebugSink& CurrentSink() {
  static DebugSink sink;
  return sink;
}
}  // namespace

void DebugOutput(std::string_view line) {
  // Lines carry Windows line ends in their texts; the channel is line based.
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  std::lock_guard<std::mutex> guard(sinkLock);
  if (CurrentSink()) {
    CurrentSink()(line);
    return;
  }
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void DebugOutputF(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  DebugOutput(text);
}

DebugSink SetDebugSink(DebugSink sink) {
  std::lock_guard<std::mutex> guard(sinkLock);
  DebugSink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}
