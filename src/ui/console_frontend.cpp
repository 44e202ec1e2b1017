#include "ui/console_frontend.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "ui/message_buttons.h"
#include "ui/terminal_text.h"

namespace z5 {

namespace {

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed or full output never stops the run
    done += static_cast<size_t>(n);
  }
}

int TerminalColumns(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

// Turns the terminal's echo off for as long as it lives.
class EchoOff {
 public:
  explicit EchoOff(int fd) : fd_(fd) {
    if (tcgetattr(fd_, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSANOW: input typed ahead is kept, not flushed.
    active_ = tcsetattr(fd_, TCSANOW, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) tcsetattr(fd_, TCSANOW, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

}  // namespace

ConsoleFrontend::ConsoleFrontend(Localizer& lang, bool answerYes)
    : lang_(lang), answerYes_(answerYes), statusOnTerminal_(isatty(STDERR_FILENO) == 1) {}

ConsoleFrontend::~ConsoleFrontend() {
  if (statusOpen_) WriteAll(STDERR_FILENO, "\n");
  if (terminalOwned_) close(terminal_);
}

int ConsoleFrontend::ShowMessage(const std::string& text, int style, const std::string& title) {
  std::vector<MessageButton> buttons = ButtonsOf(style, lang_);
  std::string box = MessageBoxText(text, style, title);
  SuspendStatus();
  int code = buttons.front().Code;
  if (buttons.size() == 1) {
    WriteAll(STDOUT_FILENO, box);
  } else if (TerminalIn() < 0) {
    // Nobody to ask: the unattended answer, printed so that the output shows what was chosen.
    code = UnattendedAnswerOf(style, answerYes_);
    std::string chosen = BaseCaptionOf(code);
    for (const auto& b : buttons)
      if (b.Code == code) chosen = b.Caption;
    WriteAll(STDOUT_FILENO, box + "-> " + PlainCaption(chosen) + "\n");
  } else {
    size_t def = DefaultButtonOf(style, buttons.size());
    int out = TerminalOut();
    WriteAll(out, box);
    for (;;) {
      WriteAll(out, ChoicePrompt(buttons, def));
      std::optional<std::string> line = ReadTerminalLine();
      if (!line) {
        WriteAll(out, "\n");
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
  if (!title.empty()) WriteAll(STDERR_FILENO, title + "\n");
  ResumeStatus();
}

void ConsoleFrontend::ShowStatus(const std::string& text) {
  status_ = text;
  if (statusOnTerminal_)
    DrawStatus();
  else
    WriteAll(STDERR_FILENO, StatusLineText(status_, done_, total_) + "\n");
}

void ConsoleFrontend::SetProgress(int done, int total) {
  done_ = done;
  total_ = total;
  if (statusOpen_) DrawStatus();
}

void ConsoleFrontend::HideProgress() {
  if (statusOpen_) WriteAll(STDERR_FILENO, "\n");
  statusOpen_ = false;
}

void ConsoleFrontend::ShowResults(const std::string& title, const std::string&,
                                  const std::vector<std::string>& lines) {
  SuspendStatus();
  std::string out = title.empty() ? "" : title + "\n";
  for (const auto& line : lines) out += line + "\n";
  WriteAll(STDOUT_FILENO, out);
  ResumeStatus();
}

std::optional<std::string> ConsoleFrontend::AskPassword(const std::string& prompt) {
  if (TerminalIn() < 0) return std::nullopt;
  SuspendStatus();
  int out = TerminalOut();
  std::optional<std::string> password;
  {
    // Echo goes off before the prompt shows, so that nothing typed after it is ever echoed.
    EchoOff quiet(TerminalIn());
    WriteAll(out, prompt.empty() ? "Password: " : prompt + " ");
    password = ReadTerminalLine();
  }
  WriteAll(out, "\n");
  ResumeStatus();
  return password;
}

int ConsoleFrontend::TerminalIn() {
  if (terminal_ != -2) return terminal_;
  if (isatty(STDIN_FILENO) == 1) {
    terminal_ = STDIN_FILENO;
  } else {
    terminal_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    terminalOwned_ = terminal_ >= 0;
  }
  return terminal_;
}

int ConsoleFrontend::TerminalOut() {
  if (terminalOwned_) return terminal_;
  if (isatty(STDERR_FILENO) == 1) return STDERR_FILENO;
  if (isatty(STDOUT_FILENO) == 1) return STDOUT_FILENO;
  return STDERR_FILENO;
}

std::optional<std::string> ConsoleFrontend::ReadTerminalLine() {
  std::string line;
  for (;;) {
    char c;
    ssize_t n = read(TerminalIn(), &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (line.empty()) return std::nullopt;
      break;
    }
    if (c == '\n') break;
    if (c != '\r') line += c;
  }
  return line;
}

void ConsoleFrontend::SuspendStatus() {
  if (statusOpen_) WriteAll(STDERR_FILENO, "\r\x1b[K");
}

void ConsoleFrontend::ResumeStatus() {
  if (statusOpen_) DrawStatus();
}

void ConsoleFrontend::DrawStatus() {
  int columns = TerminalColumns(STDERR_FILENO);
  std::string line = FitToColumns(StatusLineText(status_, done_, total_), columns - 1);
  WriteAll(STDERR_FILENO, "\r\x1b[K" + line);
  statusOpen_ = true;
}

}  // namespace z5
