// Runs one step of a procedure that goes on with its next step on any error.
#pragma once

namespace z5 {

template <typename Step>
void SkipOnError(Step&& step) noexcept {
  try {
    step();
  } catch (...) {
  }
}

}  // namespace z5
