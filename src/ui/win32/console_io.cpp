// Windows: a console takes UTF-16 text through the console functions (the bytes of the C runtime
// would be read in the console's code page); other streams take the UTF-8 bytes.
#include "ui/console_io.h"

#include <io.h>
#include <windows.h>

#include <algorithm>

#include "platform/terminal.h"
#include "platform/win32/wide_text.h"

namespace z5 {

namespace {

// The console behind `fd`; null when it is no console.
HANDLE ConsoleOf(int fd) {
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

}  // namespace

void WriteConsoleText(int fd, std::string_view text) {
  HANDLE console = ConsoleOf(fd);
  if (!console) return WriteTerminal(fd, text);
  // The console's input (CONIN$, opened when standard input is no console) is written through
  // the console's output.
  ScopedHandle output;
  DWORD events = 0;
  if (GetNumberOfConsoleInputEvents(console, &events)) {
    output.Reset(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr));
    if (!output.Valid()) return;
    console = output.Get();
  }
  std::wstring wide = Widen(text);
  size_t done = 0;
  while (done < wide.size()) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(wide.size() - done, 8192));
    if (!WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) || written == 0)
      return;
    done += written;
  }
}

std::optional<std::string> ReadConsoleLine(int fd) {
  HANDLE console = ConsoleOf(fd);
  if (!console) return ReadByteLine(fd);
  // In the console's line mode a read returns when Enter was pressed, with the line's end.
  std::wstring line;
  for (;;) {
    wchar_t buffer[256];
    DWORD read = 0;
    if (!ReadConsoleW(console, buffer, 256, &read, nullptr) || read == 0) {
      if (line.empty()) return std::nullopt;
      break;
    }
    line.append(buffer, read);
    if (line.find(L'\n') != std::wstring::npos || line.back() == L'\r') break;
    if (line.find(L'\x1a') != std::wstring::npos) break;  // Ctrl-Z, the console's end of input
  }
  if (line[0] == L'\x1a') return std::nullopt;
  return Narrow(line.substr(0, line.find_first_of(L"\r\n\x1a")));
}

void ClearConsoleLine(int fd) {
  HANDLE console = ConsoleOf(fd);
  if (!console) return WriteTerminal(fd, "\r");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console, &info)) return;
  COORD start{0, info.dwCursorPosition.Y};
  DWORD written = 0;
  FillConsoleOutputCharacterW(console, L' ', static_cast<DWORD>(info.dwSize.X), start, &written);
  SetConsoleCursorPosition(console, start);
}

}  // namespace z5
