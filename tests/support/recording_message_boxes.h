/*
 * Installs itself as the process-wide message box handler when built and puts the previous handler
 * back when destroyed, so nested instances must be destroyed in reverse order. Show records each
 * call under a mutex, so boxes shown from worker threads are caught too. Answers queued with
 * Answer are used only by Yes/No boxes, in the order they were queued.
 */
#pragma once
// Records every message box shown while it is installed, and answers Yes/No
// questions from a script (default: Yes).
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/message_box.h"

struct RecordedMessage {
  std::u16string text;
  std::u16string caption;
  MessageBoxIcon icon;
  MessageBoxButtons buttons;
};

class RecordingMessageBoxes : public IMessageBoxes {
 public:
  RecordingMessageBoxes() { previous = SetMessageBoxes(this); }
  ~RecordingMessageBoxes() override { SetMessageBoxes(previous); }

  int Show(const std::u16string& text, const std::u16string& caption, MessageBoxIcon icon,
           MessageBoxButtons buttons) override {
    std::lock_guard<std::mutex> guard(lock);
    messages.push_back({text, caption, icon, buttons});
    // A box that is not Yes/No returns OK without using up a scripted answer.
    if (buttons != MB_BUTTONS_YES_NO) return ID_OK;
    if (answers.empty()) return ID_YES;
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::vector<RecordedMessage> Messages() {
    std::lock_guard<std::mutex> guard(lock);
    return messages;
  }
  std::vector<std::u16string> Texts() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<std::u16string> texts;
    for (auto& m : messages) texts.push_back(m.text);
    return texts;
  }
  void Answer(int answer) {
    std::lock_guard<std::mutex> guard(lock);
    answers.push_back(answer);
  }
  // Only the record is emptied; answers still waiting in the queue stay.
  void Clear() {
    std::lock_guard<std::mutex> guard(lock);
    messages.clear();
  }

 private:
  IMessageBoxes* previous = nullptr;
  std::mutex lock;
  std::vector<RecordedMessage> messages;
  std::deque<int> answers;
};
