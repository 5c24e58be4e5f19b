// The progress line under the log lines: on a terminal it never breaks into
// a log or message line; elsewhere only the lines go out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_progress.h"

namespace {

// What a terminal shows: the lines ended by "\n" and the line under them.
// "\r" moves to the line's start, "ESC [K" erases to its end.
struct Screen {
  std::vector<std::string> lines;
  std::string current;
};

Screen Render(const std::string& bytes) {
  Screen screen;
  size_t column = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\n') {
      screen.lines.push_back(screen.current);
      screen.current.clear();
      column = 0;
    } else if (c == '\r') {
      column = 0;
    } else if (c == '\033' && bytes.compare(i, 3, "\033[K") == 0) {
      screen.current.erase(column);
      i += 2;
    } else {
      if (column < screen.current.size())
        screen.current[column] = c;
      else
        screen.current += c;
      ++column;
    }
  }
  return screen;
}

class ProgressOutput {
 public:
  explicit ProgressOutput(bool terminal) : stream(open_memstream(&buffer, &size)) {
    progress = std::make_unique<CCliProgress>(stream, terminal, [this] { return nowMs; });
  }
  ~ProgressOutput() {
    progress.reset();
    std::fclose(stream);
    free(buffer);
  }
  std::string Bytes() {
    std::fflush(stream);
    return std::string(buffer, size);
  }

  uint64_t nowMs = 1000;
  std::unique_ptr<CCliProgress> progress;
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* stream;
};

// A transfer's report as it comes: line pieces, progress after each user,
// and a message box while the connect line is still open.
void PlayTransfer(ProgressOutput& out) {
  CCliProgress& p = *out.progress;
  p.Log(u"Connecting 2 Device...");
  p.Interject([&] { std::fputs("Please check connection with the device.\n", out.stream); });
  p.Log(u" : Success\r\n");
  for (uint64_t user = 1; user <= 3; ++user) {
    out.nowMs += 500;
    p.Log(u"Downloading " + std::u16string(1, static_cast<char16_t>(u'0' + user)) +
          u" user's 0 FP Data is successed.");
    p.Log(u"\r\n");
    p.Show(user, 3);
  }
  p.Log(u"Operation is Canceled\r\n");
  p.Finish();
}

// The message comes out whole; the log line it interrupted ends after it.
const std::vector<std::string> LOG_LINES = {
    "Please check connection with the device.",     "Connecting 2 Device... : Success",
    "Downloading 1 user's 0 FP Data is successed.", "Downloading 2 user's 0 FP Data is successed.",
    "Downloading 3 user's 0 FP Data is successed.", "Operation is Canceled",
};

TEST(CliProgress, OnATerminalTheProgressLineNeverBreaksIntoALogLine) {
  ProgressOutput out(true);
  PlayTransfer(out);
  const std::string bytes = out.Bytes();
  EXPECT_NE(bytes.find("2/3 users  2.0/s  0:01 left"), std::string::npos) << bytes;
  const Screen screen = Render(bytes);
  EXPECT_EQ(screen.lines, LOG_LINES);
  EXPECT_EQ(screen.current, "");  // the progress line is gone at the end
}

TEST(CliProgress, OffATerminalOnlyTheLinesGoOut) {
  ProgressOutput out(false);
  PlayTransfer(out);
  std::string expected;
  for (const std::string& line : LOG_LINES) expected += line + "\n";
  EXPECT_EQ(out.Bytes(), expected);
}

TEST(CliProgress, ProgressLineText) {
  struct Case {
    uint64_t done, total, elapsedMs;
    std::string text;
  } cases[] = {
      {0, 200, 0, "0/200 users"},
      {0, 200, 5000, "0/200 users"},
      {50, 200, 10000, "50/200 users  5.0/s  0:30 left"},
      {200, 200, 40000, "200/200 users  5.0/s  0:00 left"},
      {3, 1000, 1000, "3/1000 users  3.0/s  5:32 left"},
      {7, 0, 2000, "7/? users  3.5/s"},  // a new reader's count not known yet
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressLineText(c.done, c.total, c.elapsedMs), c.text);
}

}  // namespace
