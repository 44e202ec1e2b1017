// The one reporting operation of the install run: a numbered step line in the install log and,
// with the flag set, also a line of the result window.
#pragma once

#include <string>

namespace z5 {

class StepLog {
 public:
  virtual ~StepLog() = default;
  virtual void LogStep(const std::string& text, bool addToResults) = 0;
};

}  // namespace z5
