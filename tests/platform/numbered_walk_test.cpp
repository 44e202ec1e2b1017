/*
 * Tests WalkNumbered, which calls its callback with 1, 2, 3 and so on. It lets up to nine missing
 * numbers in a row pass, ends at the tenth miss or at kStop, and returns the last number it asked
 * about.
 */
#include "platform/numbered_walk.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace z5 {
namespace {

std::vector<int32_t> PresentVisited(const std::set<int32_t>& present) {
  std::vector<int32_t> visited;
  WalkNumbered([&](int32_t n) {
    if (!present.count(n)) return WalkStep::kMissing;
    visited.push_back(n);
    return WalkStep::kPresent;
  });
  return visited;
}

TEST(NumberedWalk, AllowsGapsOfNineAndEndsAtTheTenthMiss) {
  EXPECT_EQ(PresentVisited({1, 2, 12}), (std::vector<int32_t>{1, 2, 12}));  // 3..11: nine misses
  EXPECT_EQ(PresentVisited({1, 12}), (std::vector<int32_t>{1}));            // 2..11: ten misses
  EXPECT_EQ(PresentVisited({1, 11}), (std::vector<int32_t>{1, 11}));
  EXPECT_EQ(PresentVisited({10}), (std::vector<int32_t>{10}));
  EXPECT_EQ(PresentVisited({11}), (std::vector<int32_t>{}));
  EXPECT_EQ(PresentVisited({}), (std::vector<int32_t>{}));
}

TEST(NumberedWalk, VisitsTenMissesAfterTheLastEntryAndStopsOnRequest) {
  int32_t last =
      WalkNumbered([](int32_t n) { return n == 1 ? WalkStep::kPresent : WalkStep::kMissing; });
  // Only 1 is present, so 2 through 11 are the ten misses and 11 is the last number passed.
  EXPECT_EQ(last, 11);
  last = WalkNumbered([](int32_t n) { return n == 3 ? WalkStep::kStop : WalkStep::kPresent; });
  EXPECT_EQ(last, 3);
}

}  // namespace
}  // namespace z5
