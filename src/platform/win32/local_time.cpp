// Windows: local time through the C runtime's secure call.
#include "platform/local_time.h"

namespace z5 {

std::tm LocalTime(std::time_t t) {
  std::tm tm{};
  if (localtime_s(&tm, &t) != 0) return std::tm{};
  return tm;
}

}  // namespace z5
