// A read-only view of an ordered list of lines, over a vector of strings or a SpooledLines, so
// that the lines reach their reader without being copied. Valid while what it views lives; a line
// read from it is valid until the next line is read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spooled_lines.h"

namespace z5 {

class LineView {
 public:
  LineView(const std::vector<std::string>& lines) : strings_(&lines) {}  // NOLINT: a view
  LineView(const SpooledLines& lines) : list_(&lines) {}                 // NOLINT: a view

  size_t size() const { return strings_ ? strings_->size() : static_cast<size_t>(list_->Count()); }
  bool empty() const { return size() == 0; }
  // The line at `index` (0 to size() - 1).
  std::string_view operator[](size_t index) const {
    return strings_ ? std::string_view((*strings_)[index]) : list_->Line(index);
  }
  // The lines copied, for a reader that keeps them.
  std::vector<std::string> Strings() const {
    std::vector<std::string> lines;
    lines.reserve(size());
    for (size_t i = 0; i < size(); ++i) lines.emplace_back((*this)[i]);
    return lines;
  }

 private:
  const std::vector<std::string>* strings_ = nullptr;
  const SpooledLines* list_ = nullptr;
};

}  // namespace z5
