/*
 * Builds and parses the names of the temporary files of the crash-safe writes, and sets where the
 * numbering of HostTempFiles starts. TempFileName joins prefix, process id, a dash, the number and
 * the suffix; TempNamePid takes a name apart the same way, so that a folder sweep can tell which
 * process wrote a leftover.
 */
#include "platform/host_temp_name.h"

#include <random>

#include "platform/host_files.h"

namespace z5 {

namespace {

constexpr std::string_view kTempPrefix = ".z5tmp-";
constexpr std::string_view kTempSuffix = ".tmp";

}  // namespace

std::string TempFileName(uint64_t pid, uint64_t number) {
  return std::string(kTempPrefix) + std::to_string(pid) + "-" + std::to_string(number) +
         std::string(kTempSuffix);
}

// Example: ".z5tmp-123-7.tmp" gives 123, while ".z5tmp-123.tmp" (no dash), ".z5tmp--7.tmp" (empty
// id) or "a.tmp" give 0, which callers read as "not a temporary name".
uint32_t TempNamePid(std::string_view name) {
  if (name.substr(0, kTempPrefix.size()) != kTempPrefix || name.size() <= kTempSuffix.size() ||
      name.substr(name.size() - kTempSuffix.size()) != kTempSuffix)
    return 0;
  name.remove_prefix(kTempPrefix.size());
  name.remove_suffix(kTempSuffix.size());
  size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return 0;
  for (size_t i = 0; i < name.size(); ++i)
    if (i != dash && (name[i] < '0' || name[i] > '9')) return 0;
  uint64_t pid = 0;
  for (char c : name.substr(0, dash)) {
    pid = pid * 10 + static_cast<uint64_t>(c - '0');
    // Checked after each digit, so the sum never overflows and always fits a positive 32-bit id; a
    // longer id makes the name count as foreign.
    if (pid > INT32_MAX) return 0;
  }
  return static_cast<uint32_t>(pid);
}

// Numbers start at a random point, so that two writers of one process rarely meet.
HostTempFiles::HostTempFiles() : HostTempFiles(std::random_device{}() % 1000000) {}
HostTempFiles::HostTempFiles(uint64_t firstNumber) : next_(firstNumber) {}

}  // namespace z5
