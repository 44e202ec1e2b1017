// Linux: the process list comes from /proc.
#include "platform/process_list.h"

#include <dirent.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/host_files.h"
#include "platform/text.h"

namespace z5 {

namespace {

constexpr size_t kSystemNameLimit = 15;  // the kernel keeps the first 15 characters of a name

std::string ProcFile(uint32_t id, const char* name) {
  return "/proc/" + std::to_string(id) + "/" + name;
}

// A process id that may be signalled: 0 and values beyond pid_t would address groups of
// processes, never one process.
bool IsProcessId(uint32_t id) { return id > 0 && id <= static_cast<uint32_t>(INT_MAX); }

struct ProcessStat {
  std::string name;  // the system's name for the process
  char state = '?';
};

// "/proc/<id>/stat" reads "<id> (<name>) <state> ..."; the name may itself hold ")" and blanks.
std::optional<ProcessStat> ReadStat(uint32_t id) {
  std::string text;
  if (!ReadHostFile(ProcFile(id, "stat"), text)) return std::nullopt;
  size_t open = text.find('(');
  size_t close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open ||
      close + 2 >= text.size())
    return std::nullopt;
  return ProcessStat{text.substr(open + 1, close - open - 1), text[close + 2]};
}

// The file name of the first argument of the process's command line ("" when there is none).
std::string CommandFileName(uint32_t id) {
  std::string text;
  if (!ReadHostFile(ProcFile(id, "cmdline"), text)) return "";
  return ImageFileName(text.substr(0, text.find('\0')));
}

}  // namespace

std::string ImageFileName(const std::string& exePath) {
  size_t slash = exePath.rfind('/');
  return slash == std::string::npos ? exePath : exePath.substr(slash + 1);
}

std::vector<uint32_t> ListProcessIds() {
  std::vector<uint32_t> ids;
  DIR* dir = opendir("/proc");
  if (!dir) return ids;
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (!*name || !std::all_of(name, name + std::char_traits<char>::length(name),
                               [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    unsigned long id = std::strtoul(name, nullptr, 10);
    if (id > 0 && id <= static_cast<unsigned long>(INT_MAX))
      ids.push_back(static_cast<uint32_t>(id));
  }
  closedir(dir);
  std::sort(ids.begin(), ids.end());
  return ids;
}

bool CanOpenProcess(uint32_t processId) {
  return IsProcessId(processId) && kill(static_cast<pid_t>(processId), 0) == 0;
}

std::optional<std::string> ProcessImagePath(uint32_t processId) {
  char buffer[PATH_MAX];
  ssize_t n = readlink(ProcFile(processId, "exe").c_str(), buffer, sizeof buffer);
  if (n <= 0) return std::nullopt;
  std::string path(buffer, static_cast<size_t>(n));
  // The image of a process whose file was replaced since it started is still that process's
  // image: the system only marks the path.
  const std::string deleted = " (deleted)";
  if (EndsWith(path, deleted)) path.resize(path.size() - deleted.size());
  return path;
}

std::vector<ProcessSnapshotEntry> TakeProcessSnapshot() {
  std::vector<ProcessSnapshotEntry> entries;
  for (uint32_t id : ListProcessIds()) {
    std::optional<ProcessStat> stat = ReadStat(id);
    if (!stat || stat->state == 'Z' || stat->state == 'X') continue;  // ended, not yet reaped
    std::string name;
    if (std::optional<std::string> path = ProcessImagePath(id)) {
      name = ImageFileName(*path);
    } else {
      name = stat->name;
      if (name.size() == kSystemNameLimit) {
        std::string full = CommandFileName(id);
        if (StartsWith(full, name)) name = full;
      }
    }
    entries.push_back({id, std::move(name)});
  }
  return entries;
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

bool EndProcessNow(uint32_t processId) {
  return IsProcessId(processId) && kill(static_cast<pid_t>(processId), SIGKILL) == 0;
}

}  // namespace z5
