// The machine's running processes, as the system lists them: the two ways of finding a process by
// its executable that the process stopper uses, and ending a process at once. Nothing here throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace z5 {

// The ids of the running processes, in ascending order.
std::vector<uint32_t> ListProcessIds();

// Whether the current user may act on the process: its own processes, or any as administrator.
bool CanOpenProcess(uint32_t processId);

// The path of the process's executable (its first module); nothing when it cannot be read: the
// process belongs to another user, is a kernel thread or has ended.
std::optional<std::string> ProcessImagePath(uint32_t processId);

struct ProcessSnapshotEntry {
  uint32_t Id = 0;
  std::string ExeFile;  // the executable's file name
};

// Every running process with its executable's file name, including processes of other users.
// The name comes from the executable's path when it can be read; otherwise from the name that the
// system keeps for the process (cut at 15 characters, so completed from the command line when that
// begins with it). Processes that have ended but are not yet reaped are left out.
std::vector<ProcessSnapshotEntry> TakeProcessSnapshot();

// Ends the process at once (it cannot catch or ignore this). False when there is no such process,
// the id is not a process id, or the current user may not end it.
bool EndProcessNow(uint32_t processId);

// The id of the process that runs this code.
uint32_t CurrentProcessId();

// The last component of an executable's path ("/opt/x/DLLHOST.EXE" -> "DLLHOST.EXE").
std::string ImageFileName(const std::string& exePath);

}  // namespace z5
