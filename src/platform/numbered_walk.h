// The walk over numbered keys ("File 1", "File 2", ... or "Package1", "Package2", ...) that the
// install list and the component package list share: numbers are read in order from 1, a present
// number resets the count of misses, and the walk ends after ten missing numbers in a row, so gaps
// of up to nine numbers are allowed.
#pragma once

#include <cstdint>

namespace z5 {

inline constexpr int32_t kMaxConsecutiveMisses = 10;

enum class WalkStep { kMissing, kPresent, kStop };

// Calls `visit(n)` for n = 1, 2, ... until it answers kStop or ten numbers in a row were missing.
// Returns the last number visited.
template <typename Visit>
int32_t WalkNumbered(Visit&& visit) {
  int32_t misses = 0;
  int32_t n = 0;
  while (misses < kMaxConsecutiveMisses) {
    ++n;
    WalkStep step = visit(n);
    if (step == WalkStep::kStop) break;
    misses = step == WalkStep::kMissing ? misses + 1 : 0;
  }
  return n;
}

}  // namespace z5
