// The error-handling styles of the program's procedures, as small helpers: the error record of a
// caught exception, a step whose failure is skipped, and the keeping of a caller's pending error.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/context.h"
#include "platform/error.h"

namespace z5 {

// Inside a catch block: the record of the exception being handled. A Z5Error gives its own
// record; running out of memory gives 7; any other exception 51 with its text.
ErrRecord CaughtError();

// Runs one step and skips it when it fails: "go on with the next step on any error". Returns
// false when the step failed.
template <typename Step>
bool ResumeNext(Step&& step) noexcept {
  try {
    step();
    return true;
  } catch (...) {
    return false;
  }
}

// Keeps the caller's error record: what it held when the keeper was made is put back when the
// keeper goes out of scope, whatever the code in between recorded.
class PendingErrorKeeper {
 public:
  explicit PendingErrorKeeper(ErrRecord& err) : err_(err), saved_(err) {}
  ~PendingErrorKeeper() { err_ = saved_; }
  PendingErrorKeeper(const PendingErrorKeeper&) = delete;
  PendingErrorKeeper& operator=(const PendingErrorKeeper&) = delete;

 private:
  ErrRecord& err_;
  ErrRecord saved_;
};

// A work procedure with its error path: `body` runs inside the diagnostic scope `procedure`. On any
// error the error is the current one while the scope closes as failed, the procedure's failure line
// (`failureLine` of the translated error description) becomes a reported failure on the result
// list, the caller's error record comes back as it was, and the result is false.
bool RunWorkProcedure(
    Context& ctx, const std::string& procedure, const std::function<void()>& body,
    const std::function<std::string(const std::string& description)>& failureLine);

}  // namespace z5
