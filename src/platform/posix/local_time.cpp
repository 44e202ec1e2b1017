// Linux: local time through the reentrant C library call.
#include "platform/local_time.h"

namespace z5 {

std::tm LocalTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace z5
