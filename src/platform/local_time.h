// The calendar fields of a moment in the local time zone of the machine.
#pragma once

#include <ctime>

namespace z5 {

// `t` (seconds since the epoch) as local date and time; all zero when the system cannot convert
// it.
std::tm LocalTime(std::time_t t);

}  // namespace z5
