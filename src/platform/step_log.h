// The one reporting operation of the install run: a numbered step line in the install log and,
// with the flag set, also a line of the result window.
#pragma once

#include <cstdint>
#include <string>

namespace z5 {

class StepLog {
 public:
  virtual ~StepLog() = default;
  virtual void LogStep(const std::string& text, bool addToResults) = 0;

  // A step that reports a failure: logged like any other step, and counted, so that the run can
  // tell a run that failed somewhere from one whose result lines are only informational.
  void LogFailure(const std::string& text, bool addToResults) {
    ++failures_;
    LogStep(text, addToResults);
  }
  int32_t Failures() const { return failures_; }

 private:
  int32_t failures_ = 0;
};

}  // namespace z5
