#pragma once
// The debugger output channel: one line per call, on stderr unless a sink is
// installed (tests capture the trace lines that way).
#include <functional>
#include <string>
#include <string_view>

void DebugOutput(std::string_view line);
// printf-style convenience; the text is cut at 1024 bytes.
void DebugOutputF(const char* format, ...) __attribute__((format(printf, 1, 2)));

using DebugSink = std::function<void(std::string_view)>;
// Installs a sink (an empty one restores stderr) and returns the previous one.
DebugSink SetDebugSink(DebugSink sink);
