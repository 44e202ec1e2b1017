// What z5pavinstall prints for its only flags, "--help" and "--version": the one argument it
// takes, the environment variables it reads and the exit statuses it ends with.
#pragma once

#include <optional>
#include <string>

namespace z5 {

// What an exit status of z5pavinstall means, in one line ("" for a status it never ends with).
std::string RunExitMeaning(int status);

// The program's version, "z5pavinstall 0.1".
std::string ProgramVersionText(const std::string& program);

// The usage text of z5pavinstall.
std::string InstallerUsageText();

// The text to print when the command line is exactly "--help" or "--version" and no file of that
// name exists in the current folder (such a file is an install list like any other); nullopt
// for any other command line, which is the install list's path.
std::optional<std::string> InstallerFlagText(int argc, const char* const* argv);

}  // namespace z5
