// Windows: the program's own path from the system's module table.
#include "platform/program_location.h"

#include "platform/host_files.h"
#include "platform/win32/wide_text.h"

namespace z5 {

std::string RunningProgramPath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return "";
    if (n < buffer.size()) return Narrow(std::wstring_view(buffer.data(), n));
    buffer.resize(buffer.size() * 2);  // cut: ask again with more room
  }
}

// The program's path is the module it runs, whatever name it was started by: on Windows a
// package folder holds a copy of the installer, never a link to it.
std::string ProgramHostPath(const std::string&) { return RunningProgramPath(); }

std::string ProgramHostFolder(const std::string& argv0) {
  return HostDirName(ProgramHostPath(argv0));
}

}  // namespace z5
