// The formatting object of the shared object library.
#pragma once

#include <string>
#include <vector>

#include "platform/variant.h"

namespace z5 {

class Formatter {
 public:
  // Replaces each "%" followed by a number n (all its digits) by the text of args[n-1]. A
  // placeholder without an argument (n of 0, or beyond the list) stays as it is written. The
  // filled text goes to `out`; the result is true.
  bool FormatString(const std::string& templ, const std::vector<Variant>& args,
                    std::string& out) const;
};

}  // namespace z5
