// The terminal that a person answers questions on: whether a stream is one, its width, reading
// and writing it, and typing without echo. Streams are the C runtime's descriptors (0, 1, 2).
#pragma once

#include <memory>
#include <string_view>

namespace z5 {

inline constexpr int kStdIn = 0;
inline constexpr int kStdOut = 1;
inline constexpr int kStdErr = 2;

bool IsTerminal(int fd);
// Columns of the terminal on `fd`; 80 when it cannot be told.
int TerminalColumns(int fd);
// The process's terminal opened for reading and writing when standard input is not one; -1 when
// the process has none.
int OpenProcessTerminal();
void CloseTerminal(int fd);
// Writes all of `text`; a closed or full output ends the write quietly.
void WriteTerminal(int fd, std::string_view text);
// Reads one byte: 1 read, 0 end of input, -1 an error.
int ReadTerminalByte(int fd, char& c);

// Turns the terminal's echo off for as long as it lives; nothing when `fd` is no terminal.
class TerminalEchoOff {
 public:
  // `discardTypedAhead`: input typed before the echo went off is thrown away.
  explicit TerminalEchoOff(int fd, bool discardTypedAhead = false);
  ~TerminalEchoOff();
  TerminalEchoOff(const TerminalEchoOff&) = delete;
  TerminalEchoOff& operator=(const TerminalEchoOff&) = delete;

 private:
  struct Saved;
  int fd_;
  bool discard_;
  std::unique_ptr<Saved> saved_;
};

}  // namespace z5
