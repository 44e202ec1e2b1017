/*
 * Converts epoch seconds to local calendar fields and prints the fixed-width date texts.
 */
#include "platform/date_time.h"

#include <cstdio>

#include "platform/local_time.h"

namespace z5 {

DateTime DateTime::FromTimeT(std::time_t t) {
  std::tm tm = LocalTime(t);
  // tm_year counts from 1900 and tm_mon from 0, hence the added 1900 and 1.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

DateTime DateTime::Now() { return FromTimeT(std::time(nullptr)); }

std::string DateTime::GeneralText() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", Year, Month, Day, Hour, Minute,
                Second);
  return buf;
}

std::string DateTime::ShortDateText() const {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", Year, Month, Day);
  return buf;
}

}  // namespace z5
