/*
 * Tests for CEditLog, which gathers text from any thread and writes it into an edit field through
 * IEditLogField. It asks for a write through IEditLogHost. A burst of AddText calls costs one
 * posted notification, and OnNotification writes the whole batch in one insertion. If the view is
 * scrolled up or text is selected, the write waits for a timer started at the interval given to
 * the constructor. The timer write then puts back the scroll position and the selection. FakeField
 * keeps text, selection and scrolling the way a multi-line edit does, FakeHost counts posts and
 * timer starts, and the fixture attaches the log before each test.
 */
#include "ui/widgets/edit_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A text field that keeps its text, selection and scroll position the way a
// multi-line edit does: one line per CR LF, the view follows the caret.
class FakeField : public IEditLogField {
 public:
  std::u16string text;
  int anchor = 0;
  int caret = 0;
  int firstLine = 0;
  int visibleLines = 10;
  bool repaint = true;
  // Each ReplaceSelection argument, so tests can count how many writes a flush made.
  std::vector<std::u16string> insertions;
  // Runs after every insertion, which lets a test call AddText while a flush is writing.
  std::function<void()> duringInsert;

  int TextLength() override { return static_cast<int>(text.size()); }
  void GetSelection(int& start, int& end) override {
    start = std::min(anchor, caret);
    end = std::max(anchor, caret);
  }
  int CaretPosition() override { return caret; }
  // With 51 lines and 10 visible, this is true only once firstLine reaches 41.
  bool IsScrolledToBottom() override { return firstLine + visibleLines >= LineCount(); }
  int FirstVisibleLine() override { return firstLine; }
  void SetSelection(int newAnchor, int newCaret) override {
    anchor = newAnchor;
    caret = newCaret;
  }
  void ReplaceSelection(const std::u16string& inserted) override {
    int start = std::min(anchor, caret);
    text.replace(start, std::max(anchor, caret) - start, inserted);
    // The selection collapses to a caret after the inserted text, as in a real edit.
    anchor = caret = start + static_cast<int>(inserted.size());
    insertions.push_back(inserted);
    int caretLine = LineOf(caret);
    if (caretLine >= firstLine + visibleLines) firstLine = caretLine - visibleLines + 1;
    if (duringInsert) duringInsert();
  }
  void ScrollToLine(int line) override { firstLine = line; }
  void SetRepaint(bool on) override { repaint = on; }

  int LineOf(int position) const {
    // Counts '\n' only, so "\r\n" ends one line and a lone '\r' ends none.
    return static_cast<int>(std::count(text.begin(), text.begin() + position, u'\n'));
  }
  // Text that ends in a newline has an empty last line, so 30 "line\r\n" make 31 lines.
  int LineCount() const { return LineOf(static_cast<int>(text.size())) + 1; }
};

class FakeHost : public IEditLogHost {
 public:
  std::atomic<int> posts{0};
  int timerInterval = 0;  // 0: not running
  int timerStarts = 0;

  void PostFlushNotification() override { ++posts; }
  void StartTimer(int ms) override {
    timerInterval = ms;
    ++timerStarts;
  }
  void StopTimer() override { timerInterval = 0; }
};

class EditLogTest : public ::testing::Test {
 protected:
  void SetUp() override { log.Attach(field, host); }

  // The operator has scrolled up to line 10 of 50 lines.
  void ScrollUp() {
    for (int i = 0; i < 50; ++i) field.text += u"line\r\n";
    field.firstLine = 10;
  }

  FakeField field;
  FakeHost host;
  CEditLog log{500};
};

TEST_F(EditLogTest, BurstOfTextCostsOneNotificationAndOneInsertion) {
  log.AddText(u"first\r\n", false);
  log.AddText(u"second\r\n", false);
  // The second AddText finds a notification already pending and posts none.
  EXPECT_EQ(host.posts, 1);

  log.OnNotification();
  EXPECT_EQ(field.insertions, std::vector<std::u16string>{u"first\r\nsecond\r\n"});
  EXPECT_EQ(host.timerStarts, 0);

  log.AddText(u"third", false);  // the flush cleared the flag
  EXPECT_EQ(host.posts, 2);
  log.OnNotification();
  EXPECT_EQ(field.text, u"first\r\nsecond\r\nthird");
}

TEST_F(EditLogTest, ViewAtTheEndFollowsNewTextAtOnce) {
  for (int i = 0; i < 30; ++i) {
    log.AddText(u"line\r\n", false);
    log.OnNotification();
  }
  EXPECT_EQ(field.insertions.size(), 30u);
  EXPECT_EQ(field.firstLine, 21);  // 31 lines, the last 10 shown
  EXPECT_EQ(host.timerStarts, 0);
}

TEST_F(EditLogTest, ScrolledUpViewWaitsForTheTimerAndStaysPut) {
  ScrollUp();
  const std::u16string before = field.text;

  log.AddText(u"new 1\r\n", false);
  log.OnNotification();
  log.AddText(u"new 2\r\n", false);
  log.OnNotification();
  EXPECT_TRUE(field.insertions.empty());
  // Two notifications, one timer start: a running timer is not started again.
  EXPECT_EQ(host.timerInterval, 500);
  EXPECT_EQ(host.timerStarts, 1);

  log.OnTimer();
  EXPECT_EQ(field.text, before + u"new 1\r\nnew 2\r\n");
  // The timer write restores the scroll position and caret, and turns repaint back on.
  EXPECT_EQ(field.firstLine, 10);
  EXPECT_EQ(field.caret, 0);
  EXPECT_TRUE(field.repaint);
  EXPECT_EQ(host.timerInterval, 0);
}

struct SelectionCase {
  int anchor;
  int caret;
};

TEST_F(EditLogTest, SelectionSurvivesWithTheCaretOnItsSide) {
  ScrollUp();
  // 51 - 10 = 41 puts the view at the bottom, so only the selection sends this write to the timer.
  field.firstLine = field.LineCount() - field.visibleLines;  // at the bottom, but text selected
  // Both directions, because GetSelection reports only min and max; the anchor's side must still
  // be restored.
  for (SelectionCase c : {SelectionCase{12, 5}, SelectionCase{5, 12}}) {
    field.anchor = c.anchor;
    field.caret = c.caret;
    log.AddText(u"more\r\n", false);
    log.OnNotification();
    EXPECT_EQ(field.anchor, c.anchor) << "nothing written before the timer";
    log.OnTimer();
    EXPECT_EQ(field.anchor, c.anchor);
    EXPECT_EQ(field.caret, c.caret);
    EXPECT_EQ(field.text.substr(field.text.size() - 6), u"more\r\n");
  }
  EXPECT_EQ(field.insertions.size(), 2u);
}

TEST_F(EditLogTest, TextAddedDuringAFlushStaysPendingForTheNext) {
  field.duringInsert = [this] {
    // The hook clears itself first, so only the first insertion adds text.
    field.duringInsert = nullptr;
    log.AddText(u"late\r\n", false);
  };
  log.AddText(u"early\r\n", false);
  log.OnNotification();
  EXPECT_EQ(field.text, u"early\r\n");
  // The late text posted its own notification and was not part of the running flush.
  EXPECT_EQ(host.posts, 2);

  log.OnNotification();
  EXPECT_EQ(field.text, u"early\r\nlate\r\n");
}

TEST_F(EditLogTest, LineEndsAreConvertedOnlyWhenAsked) {
  struct Case {
    std::u16string in;
    bool convert;
    std::u16string out;
  };
  const Case cases[] = {
      {u"a\nb", true, u"a\r\nb"},
      {u"\r\n", true, u"\r\r\n"},
      {u"\n\n", true, u"\r\n\r\n"},
      {u"a\nb", false, u"a\nb"},
  };
  for (const Case& c : cases) {
    field.text.clear();
    field.anchor = field.caret = 0;
    log.AddText(c.in, c.convert);
    log.OnNotification();
    EXPECT_EQ(field.text, c.out);
  }
}

TEST_F(EditLogTest, WorkersAppendConcurrentlyWithoutLosingText) {
  const int kThreads = 4;
  const int kLines = 500;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([this, t] {
      for (int i = 0; i < kLines; ++i) log.AddText(std::u16string(1, u'a' + t) + u"\r\n", false);
    });
  }
  // The UI thread flushes while the workers write.
  while (host.posts < 1) std::this_thread::yield();
  for (int i = 0; i < 100; ++i) log.OnNotification();
  for (auto& w : workers) w.join();
  log.OnNotification();

  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(std::count(field.text.begin(), field.text.end(), u'a' + t), kLines);
  }
  // Each line is 3 characters: 4 threads × 500 lines × 3 = 6000.
  EXPECT_EQ(field.text.size(), size_t(kThreads * kLines * 3));
}

TEST(EditLogAttachTest, TextAddedBeforeAttachingIsWrittenOnceAttached) {
  FakeField field;
  FakeHost host;
  CEditLog log(500);
  log.AddText(u"early", false);
  // Before Attach, Flush returns false; Attach then posts a notification for the pending text.
  EXPECT_FALSE(log.Flush(true));
  log.Attach(field, host);
  EXPECT_EQ(host.posts, 1);
  log.OnNotification();
  EXPECT_EQ(field.text, u"early");

  log.Detach();
  log.AddText(u" later", false);
  log.OnNotification();  // a notification that arrives after detaching
  // After Detach, AddText posts nothing and a late notification writes nothing.
  EXPECT_EQ(host.posts, 1);
  EXPECT_EQ(field.text, u"early");
}

}  // namespace
