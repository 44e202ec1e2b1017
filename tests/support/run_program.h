// Runs one of the project's binaries as a child process and collects what it printed.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace z5::test {

struct ProgramResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs `program` (a path) with `args`, the current environment plus `env` (an empty value unsets
// a variable), and `input` on standard input.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {},
                         const std::string& input = "");

// The path of a binary of this build ("z5machine", "z5pavinstall"), with the system's suffix for
// programs (".exe" on Windows).
std::string BinaryPath(const std::string& name);

}  // namespace z5::test
