// The console front end: the status on standard error (one line rewritten in place on a terminal,
// plain lines otherwise), message boxes and result lines on standard output, questions and
// passwords asked on the terminal.
#pragma once

#include <optional>
#include <string>

#include "platform/frontend.h"
#include "platform/localizer.h"

namespace z5 {

class ConsoleFrontend : public Frontend {
 public:
  // `answerYes`: the answer to a question when there is no terminal to ask on.
  ConsoleFrontend(Localizer& lang, bool answerYes);
  ~ConsoleFrontend() override;

  int ShowMessage(const std::string& text, int style, const std::string& title) override;
  void ShowProgress(const std::string& title) override;
  void ShowStatus(const std::string& text) override;
  void SetProgress(int done, int total) override;
  void HideProgress() override;
  void SetBusy(bool) override {}
  void ShowResults(const std::string& title, const std::string& okCaption, LineView lines) override;
  std::optional<std::string> AskPassword(const std::string& prompt) override;

 private:
  // The terminal that questions are read from: standard input when it is one, otherwise
  // /dev/tty; -1 when there is none.
  int TerminalIn();
  // Where the prompt of a question goes: the terminal itself when it was opened, standard error
  // otherwise.
  int TerminalOut();
  // Clears the in-place status line before other output, and draws it again after.
  void SuspendStatus();
  void ResumeStatus();
  void DrawStatus();

  Localizer& lang_;
  bool answerYes_;
  bool statusOnTerminal_;
  bool statusOpen_ = false;  // an in-place status line stands on the terminal
  std::string status_;
  int done_ = 0;
  int total_ = 0;
  int terminal_ = -2;  // -2 not looked for yet
  bool terminalOwned_ = false;
};

}  // namespace z5
