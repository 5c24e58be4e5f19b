/*
 * Writes each message box to the output stream and answers it without asking. Yes/No boxes get Yes
 * only for texts registered through AnswerYesTo, and every other box gets OK. Every text shown is
 * recorded under the mutex for Count and Last.
 */
#include "cli/cli_messages.h"

#include "platform/text_codec.h"

namespace {

// Box texts break lines with "\r\n"; a terminal wants "\n".
std::string TerminalLines(const std::u16string& text) {
  std::string lines = ToUtf8(text);
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == '\r') {
      // For "\r\n" the '\r' is skipped and the '\n' is copied on the next pass, while a lone '\r'
      // becomes '\n'.
      if (i + 1 < lines.size() && lines[i + 1] == '\n') continue;
      out += '\n';
    } else {
      out += lines[i];
    }
  }
  return out;
}

}  // namespace

int CCliMessages::Show(const std::u16string& text, const std::u16string& /*caption*/, MessageBoxIcon /*icon*/,
                       MessageBoxButtons buttons) {
  std::lock_guard<std::mutex> guard(lock);
  texts.push_back(text);
  std::string line = TerminalLines(text);
  int answer = ID_OK;
  if (buttons == MB_BUTTONS_YES_NO) {
    answer = yesQuestions.count(text) ? ID_YES : ID_NO;
    line += answer == ID_YES ? " [Yes]" : " [No]";
  }
  std::fprintf(output, "%s\n", line.c_str());
  std::fflush(output);
  return answer;
}

void CCliMessages::AnswerYesTo(const std::u16string& question) {
  std::lock_guard<std::mutex> guard(lock);
  yesQuestions.insert(question);
}

size_t CCliMessages::Count() const {
  std::lock_guard<std::mutex> guard(lock);
  return texts.size();
}

std::u16string CCliMessages::Last() const {
  std::lock_guard<std::mutex> guard(lock);
  return texts.empty() ? std::u16string() : texts.back();
}
