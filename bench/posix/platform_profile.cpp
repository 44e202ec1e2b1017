// Linux has no profile functions of its own: the benchmark measures the engine alone.
#include "platform_profile.h"

namespace z5::bench {

bool PlatformProfileAvailable() { return false; }

std::string PlatformProfileGet(const std::string&, const std::string&, const std::string&) {
  return {};
}

bool PlatformProfileWrite(const std::string&, const std::string&, const std::string&,
                          const std::string&) {
  return false;
}

}  // namespace z5::bench
