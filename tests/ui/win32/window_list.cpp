// window_list PID [FILE]: writes what the visible top-level windows of process PID show, read
// through the windows themselves (titles, the controls' texts, a list's lines, a bar's position),
// to FILE as UTF-8, else to standard output. For the window tests and for a look at a running
// program's windows under Wine.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/command_line.h"
#include "platform/win32/wide_text.h"
#include "window_capture.h"

int main(int systemArgc, char** systemArgv) {
  z5::CommandLine arguments(systemArgc, systemArgv);
  if (arguments.Count() < 2) {
    std::fputs("usage: window_list PID [FILE]\n", stderr);
    return 2;
  }
  const std::string text = z5::test::DescribeWindows(
      static_cast<DWORD>(std::strtoul(arguments.Texts()[1].c_str(), nullptr, 10)));
  if (arguments.Count() < 3) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  std::ofstream out(std::filesystem::path(z5::Widen(arguments.Texts()[2])), std::ios::binary);
  out << text;
  return out.good() ? 0 : 1;
}
