#pragma once
// veyractl's message boxes: each box the console would show becomes lines on
// stderr, in the active language. A Yes/No question gets Yes only when the
// subcommand asked for it (running `remove` is the operator's Yes), otherwise
// No. Every text is kept so a subcommand can tell how its dialog ended.
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/message_box.h"

class CCliMessages : public IMessageBoxes {
 public:
  explicit CCliMessages(std::FILE* stream = stderr) : output(stream) {}

  int Show(const std::u16string& text, const std::u16string& caption, MessageBoxIcon icon,
           MessageBoxButtons buttons) override;

  void AnswerYesTo(const std::u16string& question);
  size_t Count() const;
  // The text of the last box, empty when none was shown.
  std::u16string Last() const;

 private:
  std::FILE* output;
  mutable std::mutex lock;
  std::vector<std::u16string> texts;
  std::set<std::u16string> yesQuestions;
};

// Makes `messages` the process's message boxes while it lives, so the link
// layer's boxes reach stderr too.
class CScopedMessageBoxes {
 public:
  explicit CScopedMessageBoxes(IMessageBoxes& messages) : previous(SetMessageBoxes(&messages)) {}
  ~CScopedMessageBoxes() { SetMessageBoxes(previous); }
  CScopedMessageBoxes(const CScopedMessageBoxes&) = delete;
  CScopedMessageBoxes& operator=(const CScopedMessageBoxes&) = delete;

 private:
  IMessageBoxes* previous;
};
