// Linux: a terminal takes UTF-8 and its escape sequences as they are.
#include "ui/console_io.h"

#include "platform/terminal.h"

namespace z5 {

void WriteConsoleText(int fd, std::string_view text) { WriteTerminal(fd, text); }

std::optional<std::string> ReadConsoleLine(int fd) { return ReadByteLine(fd); }

void ClearConsoleLine(int fd) { WriteTerminal(fd, "\r\x1b[K"); }

}  // namespace z5
