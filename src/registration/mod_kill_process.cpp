/*
 * Ends the first running process whose executable file name matches, found either through each
 * process's module path (version codes 2 and 5) or through a process snapshot. Both searches
 * compare upper-cased names, stop at the first match and pass its id to TerminateProcessById. A
 * name that matches no process counts as success.
 */
#include "registration/mod_kill_process.h"

#include <optional>

#include "platform/process_list.h"
#include "platform/text.h"

namespace z5 {

modKillProcess::modKillProcess(WindowsVersionCode windowsVersion)
    : windowsVersion_(std::move(windowsVersion)) {}

bool modKillProcess::KillProcess(const std::string& imageName) {
  int32_t code = windowsVersion_();
  // The code is asked afresh on each call, and any code other than 2 or 5 takes the snapshot
  // route.
  if (code == winver::kNt351 || code == winver::kNt4) return KillProcessByModules(imageName);
  return KillProcessBySnapshot(imageName);
}

bool modKillProcess::KillProcessByModules(const std::string& imageName) {
  std::string target = UCase(imageName);
  std::optional<uint32_t> found;
  for (uint32_t id : ListProcessIds()) {
    if (!CanOpenProcess(id)) continue;
    std::optional<std::string> path = ProcessImagePath(id);
    if (!path) continue;
    if (UCase(ImageFileName(*path)) == target) {
      found = id;
      break;
    }
  }
  return !found || TerminateProcessById(*found);
}

bool modKillProcess::KillProcessBySnapshot(const std::string& imageName) {
  std::string target = UCase(imageName);
  std::optional<uint32_t> found;
  for (const ProcessSnapshotEntry& entry : TakeProcessSnapshot()) {
    if (UCase(entry.ExeFile) == target) {
      found = entry.Id;
      break;
    }
  }
  return !found || TerminateProcessById(*found);
}

bool modKillProcess::TerminateProcessById(uint32_t processId) { return EndProcessNow(processId); }

}  // namespace z5
