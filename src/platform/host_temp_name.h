// The names of the temporary files of the crash-safe writes: ".z5tmp-PID-N.tmp", where PID is the
// writing process and N a number of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace z5 {

std::string TempFileName(uint64_t pid, uint64_t number);
// The process id in a temporary name; 0 for any other name.
uint32_t TempNamePid(std::string_view name);

}  // namespace z5
