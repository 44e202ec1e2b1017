// The ordered text list of the shared object library: appended to at the end, read by position
// from 1.
//
// The lines are kept one after another in blocks of 64 KB rather than as one string each: a run
// of many thousand entries keeps two result lines per entry, and a string of its own costs each
// line 32 bytes and an allocation besides its text, while a block never moves what it holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.h"

namespace z5 {

class TextList : public Object {
 public:
  void Append(std::string_view text);
  int32_t Count() const { return static_cast<int32_t>(lines_.size()); }
  // The entry at `position` (1 to Count()); throws Z5Error 9 outside that range.
  Variant Item(int32_t position) const;
  // The entry at `index` (0 to Count() - 1), valid while the list lives.
  std::string_view Line(size_t index) const;
  // Every entry, in order.
  std::vector<std::string> Items() const;

 private:
  static constexpr size_t kFirstBlockSize = size_t{1} << 10;
  static constexpr size_t kBlockSize = size_t{64} << 10;
  struct Ref {
    uint32_t block, offset, length;
  };
  std::vector<std::string> blocks_;  // each filled up to its capacity, never grown beyond
  std::vector<Ref> lines_;
};

}  // namespace z5
