// Where the running program lies: the folder of the path it was started by.
#pragma once

#include <string>

namespace z5 {

// The host path of the program started as `argv0`: made absolute against the current folder,
// a symbolic link not followed (a package folder with a link to the installer is the program's
// folder), a bare name looked up in PATH.
std::string ProgramHostPath(const std::string& argv0);
// The folder of that path.
std::string ProgramHostFolder(const std::string& argv0);

// The host path of the executable file that this process runs, as the system knows it (links
// resolved); "" when it cannot be told.
std::string RunningProgramPath();

}  // namespace z5
