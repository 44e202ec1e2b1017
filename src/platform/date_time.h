// A local date and time to the second, and the program's two date texts.
#pragma once

#include <ctime>
#include <string>

namespace z5 {

struct DateTime {
  int Year = 1899, Month = 12, Day = 30, Hour = 0, Minute = 0, Second = 0;

  static DateTime Now();
  static DateTime FromTimeT(std::time_t t);  // in local time

  // The general date-and-time text, "2026-12-12 14:05:09": the same text for section names of
  // the install log, its time keys and the file times of the install record file.
  std::string GeneralText() const;
  // The short date text, "2026-12-12": safe inside a file or folder name.
  std::string ShortDateText() const;

  auto operator<=>(const DateTime&) const = default;
};

}  // namespace z5
