#pragma once
// A dialog host for logic tests: records message boxes, answers Yes/No from a
// script (default Yes), queues posted messages until the test pumps them, and
// runs child dialogs through a test-supplied handler.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "ui/dialog.h"

class TestDialogHost : public IDialogHost {
 public:
  struct Message {
    std::u16string text;
    std::u16string caption;
    MessageBoxIcon icon;
    MessageBoxButtons buttons;
  };

  explicit TestDialogHost(CDialog& logic) : dialog(logic) { dialog.AttachHost(this); }
  ~TestDialogHost() override { dialog.AttachHost(nullptr); }

  // Opens the dialog as the view would.
  void Open() {
    dialog.OnInitDialog();
    DataToControls();
  }

  int MessageBox(const std::u16string& text, const std::u16string& caption, MessageBoxIcon icon,
                 MessageBoxButtons buttons) override {
    messages.push_back({text, caption, icon, buttons});
    if (buttons != MB_BUTTONS_YES_NO) return ID_OK;
    if (answers.empty()) return ID_YES;
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }

  void PostMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override {
    std::lock_guard<std::mutex> guard(lock);
    posted.emplace_back(message, wParam, lParam);
    wake.notify_all();
  }

  void DataToControls() override {
    ++dataToControlsCount;
    if (onDataToControls) onDataToControls();
  }
  void ControlsToData() override {
    ++controlsToDataCount;
    if (onControlsToData) onControlsToData();
  }

  int RunChildDialog(CDialog& child) override {
    children.push_back(&child);
    return childHandler ? childHandler(child) : IDCANCEL_RESULT;
  }

  void EndDialog(int result) override {
    ended = true;
    endResult = result;
  }

  // Delivers every message posted so far; returns how many.
  size_t Pump() {
    size_t count = 0;
    for (;;) {
      std::tuple<uint32_t, intptr_t, intptr_t> next;
      {
        std::lock_guard<std::mutex> guard(lock);
        if (posted.empty()) return count;
        next = posted.front();
        posted.pop_front();
      }
      dialog.OnMessage(std::get<0>(next), std::get<1>(next), std::get<2>(next));
      ++count;
    }
  }

  // Waits for posted messages and delivers them until `done` holds. False on
  // time-out (a safety net against a hung test, not a speed check).
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      Pump();
      if (done()) return true;
      std::unique_lock<std::mutex> guard(lock);
      if (!wake.wait_until(guard, deadline, [this] { return !posted.empty(); })) return done();
    }
  }

  // Pumps until a WM_USER_WORK_DONE-style message `message` has been delivered.
  bool PumpUntilMessage(uint32_t message, int timeoutMs = 60000) {
    bool seen = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!seen) {
      std::tuple<uint32_t, intptr_t, intptr_t> next;
      {
        std::unique_lock<std::mutex> guard(lock);
        if (!wake.wait_until(guard, deadline, [this] { return !posted.empty(); })) return false;
        next = posted.front();
        posted.pop_front();
      }
      seen = std::get<0>(next) == message;
      dialog.OnMessage(std::get<0>(next), std::get<1>(next), std::get<2>(next));
    }
    return true;
  }

  void Answer(int answer) { answers.push_back(answer); }
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> texts;
    for (auto& m : messages) texts.push_back(m.text);
    return texts;
  }

  std::vector<Message> messages;
  std::deque<int> answers;
  std::vector<CDialog*> children;
  std::function<int(CDialog&)> childHandler;
  std::function<void()> onControlsToData;
  std::function<void()> onDataToControls;
  int dataToControlsCount = 0;
  int controlsToDataCount = 0;
  bool ended = false;
  int endResult = -1;

 private:
  CDialog& dialog;
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::tuple<uint32_t, intptr_t, intptr_t>> posted;
};
