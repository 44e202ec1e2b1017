// Windows: the arguments from the process's UTF-16 command line.
#include "platform/command_line.h"

#include "platform/win32/wide_text.h"
// After windows.h, which it needs.
#include <shellapi.h>

namespace z5 {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(Narrow(wide[i]));
  LocalFree(wide);
  return texts;
}

}  // namespace z5
