/*
 * Drives the console front end. The status line lives on standard error, and every other output
 * clears it first (SuspendStatus) and redraws it afterwards (ResumeStatus). A message box with one
 * button is only printed; a box with several buttons is asked on a terminal, or answered with the
 * unattended answer when there is none. The terminal for questions is looked up once on first use,
 * and is closed by the destructor only when it was opened here.
 */
#include "ui/console_frontend.h"

#include "platform/terminal.h"
#include "ui/console_io.h"
#include "ui/message_buttons.h"
#include "ui/terminal_text.h"

namespace z5 {

namespace {
// The result lines are written in pieces of about this size.
constexpr size_t kConsoleBlock = size_t{64} << 10;
}  // namespace

// Whether standard error is a terminal is decided once. When it is not, each status is written as
// a separate plain line and no in-place line is ever opened.
ConsoleFrontend::ConsoleFrontend(Localizer& lang, bool answerYes)
    : lang_(lang), answerYes_(answerYes), statusOnTerminal_(IsTerminal(kStdErr)) {}

ConsoleFrontend::~ConsoleFrontend() {
  // Ends the in-place line so that later output starts on a line of its own.
  if (statusOpen_) WriteConsoleText(kStdErr, "\n");
  if (terminalOwned_) CloseTerminal(terminal_);
}

int ConsoleFrontend::ShowMessage(const std::string& text, int style, const std::string& title) {
  std::vector<MessageButton> buttons = ButtonsOf(style, lang_);
  std::string box = MessageBoxText(text, style, title);
  SuspendStatus();
  // The first button's code is the result whenever nothing is asked, as in a one-button box.
  int code = buttons.front().Code;
  if (buttons.size() == 1) {
    WriteConsoleText(kStdOut, box);
  } else if (TerminalIn() < 0) {
    // Nobody to ask: the unattended answer, printed so that the output shows what was chosen.
    code = UnattendedAnswerOf(style, answerYes_);
    // Starts from the base caption so that something is printed even when no button carries the
    // chosen code.
    std::string chosen = BaseCaptionOf(code);
    for (const auto& b : buttons)
      if (b.Code == code) chosen = b.Caption;
    WriteConsoleText(kStdOut, box + "-> " + PlainCaption(chosen) + "\n");
  } else {
    // The default index is shown by ChoicePrompt and used by ParseChoice. ParseChoice returns
    // nothing for a line it cannot read, so the loop asks again.
    size_t def = DefaultButtonOf(style, buttons.size());
    int out = TerminalOut();
    WriteConsoleText(out, box);
    for (;;) {
      WriteConsoleText(out, ChoicePrompt(buttons, def));
      std::optional<std::string> line = ReadConsoleLine(TerminalIn());
      // The input ended, so nobody will answer; the unattended answer is taken, after a newline
      // that ends the prompt line.
      if (!line) {
        WriteConsoleText(out, "\n");
        code = UnattendedAnswerOf(style, answerYes_);
        break;
      }
      if (auto choice = ParseChoice(*line, buttons, def)) {
        code = *choice;
        break;
      }
    }
  }
  ResumeStatus();
  return code;
}

void ConsoleFrontend::ShowProgress(const std::string& title) {
  SuspendStatus();
  if (!title.empty()) WriteConsoleText(kStdErr, title + "\n");
  ResumeStatus();
}

void ConsoleFrontend::ShowStatus(const std::string& text) {
  status_ = text;
  // With no in-place line, each call prints the text together with the current counts.
  if (statusOnTerminal_)
    DrawStatus();
  else
    WriteConsoleText(kStdErr, StatusLineText(status_, done_, total_) + "\n");
}

void ConsoleFrontend::SetProgress(int done, int total) {
  done_ = done;
  total_ = total;
  // Only an in-place line is redrawn here. Otherwise the new counts wait for the next ShowStatus.
  if (statusOpen_) DrawStatus();
}

void ConsoleFrontend::HideProgress() {
  if (statusOpen_) WriteConsoleText(kStdErr, "\n");
  statusOpen_ = false;
}

void ConsoleFrontend::ShowResults(const std::string& title, const std::string&, LineView lines) {
  SuspendStatus();
  // Written a block at a time: a run of many thousand entries has as many lines, and one text of
  // them all would be a second copy of every line.
  std::string out = title.empty() ? "" : title + "\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    out.append(lines[i]).push_back('\n');
    // Flushes once the buffer reaches 64 KiB (65536 bytes). A piece can therefore exceed the block
    // size by at most the last line appended.
    if (out.size() >= kConsoleBlock) {
      WriteConsoleText(kStdOut, out);
      out.clear();
    }
  }
  if (!out.empty()) WriteConsoleText(kStdOut, out);
  ResumeStatus();
}

std::optional<std::string> ConsoleFrontend::AskPassword(const std::string& prompt) {
  // Without a terminal there is no prompt at all, and the result is nothing.
  if (TerminalIn() < 0) return std::nullopt;
  SuspendStatus();
  int out = TerminalOut();
  std::optional<std::string> password;
  {
    // Echo goes off before the prompt shows, so that nothing typed after it is ever echoed.
    TerminalEchoOff quiet(TerminalIn());
    WriteConsoleText(out, prompt.empty() ? "Password: " : prompt + " ");
    // The echo guard ends at the closing brace, so echo is back on before the newline below is
    // written.
    password = ReadConsoleLine(TerminalIn());
  }
  // The Enter key was not echoed, so the line is ended here.
  WriteConsoleText(out, "\n");
  ResumeStatus();
  return password;
}

int ConsoleFrontend::TerminalIn() {
  // -2 means not yet looked for. A failed lookup is cached too, so opening the terminal is tried
  // only once.
  if (terminal_ != -2) return terminal_;
  if (IsTerminal(kStdIn)) {
    terminal_ = kStdIn;
  } else {
    terminal_ = OpenProcessTerminal();
    // Owned only when the open succeeded; the destructor closes only an owned terminal.
    terminalOwned_ = terminal_ >= 0;
  }
  return terminal_;
}

int ConsoleFrontend::TerminalOut() {
  // The order of preference is the opened terminal, then standard error, then standard output when
  // each is a terminal, and standard error as the last resort.
  if (terminalOwned_) return terminal_;
  if (IsTerminal(kStdErr)) return kStdErr;
  if (IsTerminal(kStdOut)) return kStdOut;
  return kStdErr;
}

void ConsoleFrontend::SuspendStatus() {
  if (statusOpen_) ClearConsoleLine(kStdErr);
}

void ConsoleFrontend::ResumeStatus() {
  if (statusOpen_) DrawStatus();
}

void ConsoleFrontend::DrawStatus() {
  int columns = TerminalColumns(kStdErr);
  // The line is fitted to one column less than the terminal's width. For example, on 80 columns at
  // most 79 are written, so the text never reaches the last column.
  std::string line = FitToColumns(StatusLineText(status_, done_, total_), columns - 1);
  ClearConsoleLine(kStdErr);
  WriteConsoleText(kStdErr, line);
  // Setting this flag is what makes SuspendStatus, ResumeStatus and SetProgress act on the line
  // from now on.
  statusOpen_ = true;
}

}  // namespace z5
