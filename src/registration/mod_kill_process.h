// Stopping a server process by the file name of its executable, before its component files are
// replaced. Systems with the Windows version codes 2 and 5 (NT 3.51 and NT 4.0) find it by reading
// each process's first module; every other system through a snapshot of all processes. Only the
// first process found is ended. Nothing here throws.
#pragma once

#include <cstdint>
#include <string>

#include "registration/windows_version_code.h"

namespace z5 {

class modKillProcess {
 public:
  explicit modKillProcess(WindowsVersionCode windowsVersion);

  // True when no process has that executable file name (compared in upper case, whole), or when
  // the first one found was ended; False when it was found but could not be ended.
  bool KillProcess(const std::string& imageName);
  // The two ways of finding the process, with the same results; KillProcess calls one of them.
  // By modules, processes that the current user may not open are passed over.
  bool KillProcessByModules(const std::string& imageName);
  // By snapshot, every process is listed, those of other users included.
  bool KillProcessBySnapshot(const std::string& imageName);
  // Ends the process at once; True when it was opened and ended.
  bool TerminateProcessById(uint32_t processId);

 private:
  WindowsVersionCode windowsVersion_;
};

}  // namespace z5
