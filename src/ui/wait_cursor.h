// The hourglass guard: the busy pointer shows while the object lives.
#pragma once

#include <cstdint>

#include "platform/frontend.h"

namespace z5 {

// Each object counts only its own entering and leaving, so with two objects alive at once the
// pointer returns to normal as soon as the first of them is released.
class WaitCursor {
 public:
  explicit WaitCursor(Frontend& ui) : ui_(ui) { Enter(); }
  ~WaitCursor() { Leave(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  // Both ignore their own errors: a pointer that cannot change never stops the run.
  void Enter() noexcept;
  void Leave() noexcept;

  Frontend& ui_;
  int32_t count_ = 0;
};

}  // namespace z5
