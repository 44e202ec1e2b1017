// Windows: the console through the C runtime's descriptors and the console mode.
#include "platform/terminal.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace z5 {

namespace {

// _get_osfhandle gives the OS handle behind a C runtime descriptor, and the result goes straight
// into console calls without a check.
HANDLE ConsoleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

bool IsTerminal(int fd) {
  DWORD mode = 0;
  // _isatty also holds for other character devices, so GetConsoleMode is needed to confirm that
  // the handle is a real console.
  return _isatty(fd) && GetConsoleMode(ConsoleOf(fd), &mode);
}

int TerminalColumns(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(ConsoleOf(fd), &info))
    return info.srWindow.Right - info.srWindow.Left + 1;
  return 80;
}

int OpenProcessTerminal() {
  // CONIN$ opens the console's input even when standard input is redirected.
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return -1;
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(in), _O_RDONLY | _O_BINARY);
  // Once _open_osfhandle succeeds the descriptor owns the handle and _close releases it; on
  // failure the handle is still ours to close.
  if (fd < 0) CloseHandle(in);
  return fd;
}

void CloseTerminal(int fd) {
  if (fd >= 0) _close(fd);
}

void WriteTerminal(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    // _write may write less than asked, so the loop resumes after the written part; on 0 or an
    // error the rest is silently dropped.
    int n = _write(fd, text.data() + done, static_cast<unsigned>(text.size() - done));
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

int ReadTerminalByte(int fd, char& c) {
  int n = _read(fd, &c, 1);
  // The result is 1 for a byte read, 0 at end of input and -1 on error.
  return n > 0 ? 1 : (n == 0 ? 0 : -1);
}

struct TerminalEchoOff::Saved {
  DWORD mode = 0;
};

TerminalEchoOff::TerminalEchoOff(int fd, bool discardTypedAhead)
    : fd_(fd), discard_(discardTypedAhead) {
  auto saved = std::make_unique<Saved>();
  HANDLE console = ConsoleOf(fd_);
  // If the descriptor is not a console, nothing is changed and saved_ stays empty, so the
  // destructor does nothing.
  if (!GetConsoleMode(console, &saved->mode)) return;
  if (discard_) FlushConsoleInputBuffer(console);
  // Only the echo bit is cleared, and saved_ is set only when this succeeds, so the destructor
  // restores just a mode it actually changed.
  if (SetConsoleMode(console, saved->mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)))
    saved_ = std::move(saved);
}

TerminalEchoOff::~TerminalEchoOff() {
  if (saved_) SetConsoleMode(ConsoleOf(fd_), saved_->mode);
}

}  // namespace z5
