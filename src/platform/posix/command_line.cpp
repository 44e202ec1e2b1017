// Linux: the arguments are main()'s own, in the locale's encoding (UTF-8).
#include "platform/command_line.h"

namespace z5 {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace z5
