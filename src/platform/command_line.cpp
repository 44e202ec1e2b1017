/*
 * Keeps the arguments as texts and hands out a null-ended pointer array into them.
 */
#include "platform/command_line.h"

namespace z5 {

CommandLine::CommandLine(int argc, char** argv) : texts_(ProgramArguments(argc, argv)) {
  for (std::string& text : texts_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
}

}  // namespace z5
