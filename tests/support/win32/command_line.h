// Windows: a program and its arguments as the one command line that CreateProcessW takes, quoted
// so that the C runtime of the program splits it into the same arguments again.
#pragma once

#include <string>
#include <vector>

namespace z5::test {

std::wstring CommandLine(const std::string& program, const std::vector<std::string>& args);

}  // namespace z5::test
