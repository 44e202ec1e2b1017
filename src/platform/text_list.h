// The ordered text list of the shared object library: appended to at the end, read by position
// from 1.
#pragma once

#include <string>
#include <vector>

#include "platform/variant.h"

namespace z5 {

class TextList : public Object {
 public:
  void Append(std::string text) { items_.push_back(std::move(text)); }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The entry at `position` (1 to Count()); throws Z5Error 9 outside that range.
  Variant Item(int32_t position) const;
  const std::vector<std::string>& Items() const { return items_; }

 private:
  std::vector<std::string> items_;
};

}  // namespace z5
