/*
 * Reads one line from a byte stream, one byte at a time.
 */
#include "ui/console_io.h"

#include "platform/terminal.h"

namespace z5 {

std::optional<std::string> ReadByteLine(int fd) {
  std::string line;
  for (;;) {
    char c;
    // When the input ends after some bytes, those bytes are still returned as the last line.
    if (ReadTerminalByte(fd, c) <= 0) {
      if (line.empty()) return std::nullopt;
      break;
    }
    if (c == '\n') break;
    if (c != '\r') line += c;
  }
  return line;
}

}  // namespace z5
