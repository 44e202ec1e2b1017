// The program's command-line arguments as UTF-8 text, whatever the system hands main().
#pragma once

#include <string>
#include <vector>

namespace z5 {

// The arguments of this process, the program's name first, as UTF-8 texts. Linux: main()'s
// `argc`/`argv` as they are. Windows: the system's UTF-16 command line split as the C runtime
// splits it (CommandLineToArgvW), since main() receives it in the ANSI code page, where a
// character outside that code page (a path in another script) is lost; main()'s arguments serve
// only when that line cannot be read.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The same arguments kept in main()'s shape, for code that takes `argc`/`argv`.
class CommandLine {
 public:
  // `argc`/`argv` are main()'s; they serve where the system's own line cannot be read.
  CommandLine(int argc, char** argv);
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  int Count() const { return static_cast<int>(texts_.size()); }
  // The arguments in main()'s shape: Count() pointers, then a null one. They live as long as
  // this object.
  char** Values() { return pointers_.data(); }
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

}  // namespace z5
