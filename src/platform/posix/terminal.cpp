// Linux: terminals through termios and the controlling terminal /dev/tty.
#include "platform/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace z5 {

bool IsTerminal(int fd) { return isatty(fd) == 1; }

int TerminalColumns(int fd) {
  winsize ws{};
  // Gives 80 when the size cannot be read or is reported as 0 columns, for example when fd is not
  // a terminal.
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

// O_NOCTTY keeps this open from making it the controlling terminal, and O_CLOEXEC keeps the
// descriptor out of executed programs; returns -1 on failure.
int OpenProcessTerminal() { return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); }

void CloseTerminal(int fd) {
  if (fd >= 0) close(fd);
}

void WriteTerminal(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    // Loops over partial writes and retries on EINTR; any other error or a zero-byte write ends
    // the call silently, leaving the rest unwritten.
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

int ReadTerminalByte(int fd, char& c) {
  for (;;) {
    ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // Returns 1 for a byte, 0 at end of input and -1 on error.
    return n > 0 ? 1 : (n == 0 ? 0 : -1);
  }
}

struct TerminalEchoOff::Saved {
  termios mode{};
};

TerminalEchoOff::TerminalEchoOff(int fd, bool discardTypedAhead)
    : fd_(fd), discard_(discardTypedAhead) {
  auto saved = std::make_unique<Saved>();
  // saved_ stays empty unless both reading and changing the mode succeed, so the destructor
  // restores only a mode that this object changed.
  if (tcgetattr(fd_, &saved->mode) != 0) return;
  termios quiet = saved->mode;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // TCSANOW keeps input typed ahead; TCSAFLUSH throws it away.
  if (tcsetattr(fd_, discard_ ? TCSAFLUSH : TCSANOW, &quiet) == 0) saved_ = std::move(saved);
}

TerminalEchoOff::~TerminalEchoOff() {
  if (saved_) tcsetattr(fd_, discard_ ? TCSAFLUSH : TCSANOW, &saved_->mode);
}

}  // namespace z5
