// Runs a program on a pseudo-terminal of its own, answering what it prints as a person would.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace z5::test {

struct TerminalRun {
  int exitCode = -1;
  std::string output;  // everything the program wrote on the terminal
  size_t stepsDone = 0;
  bool timedOut = false;
};

// Starts `program` with `args` and the current environment plus `env` (an empty value unsets a
// variable) on a new pseudo-terminal. Each time the output shows the text of the next step (in
// order, each after the previous one), the step's reply is typed. The program is killed after
// `seconds`. The terminal is `columns` wide.
TerminalRun RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env,
                          const std::vector<std::pair<std::string, std::string>>& steps,
                          int seconds = 30, unsigned short columns = 120);

}  // namespace z5::test
