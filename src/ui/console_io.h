// The console that the console front end writes to and reads from, over the terminal streams of
// platform/terminal.h: text goes to a console in the console's own characters, lines typed there
// come back as UTF-8, and the status line is cleared in the console's own way. A stream that is
// no console takes the program's UTF-8 bytes as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace z5 {

// Writes all of `text`; a closed or full output ends the write quietly.
void WriteConsoleText(int fd, std::string_view text);
// One line typed on `fd`, without its line end; nothing when the input ended before any of it.
std::optional<std::string> ReadConsoleLine(int fd);
// Moves to the start of the current line of the console on `fd` and clears that line.
void ClearConsoleLine(int fd);

// ReadConsoleLine for a stream of bytes: up to a line feed, carriage returns dropped.
std::optional<std::string> ReadByteLine(int fd);

}  // namespace z5
