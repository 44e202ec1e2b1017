#include "platform/text_list.h"

#include <algorithm>

#include "platform/error.h"

namespace z5 {

void TextList::Append(std::string_view text) {
  // A line goes into the last block while it fits. Blocks double from 1 KB to 64 KB, so that a
  // short list stays small; a line longer than a block gets one of its own.
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < text.size()) {
    size_t size =
        blocks_.empty() ? kFirstBlockSize : std::min(kBlockSize, blocks_.back().capacity() * 2);
    blocks_.emplace_back();
    blocks_.back().reserve(std::max(size, text.size()));
  }
  std::string& block = blocks_.back();
  lines_.push_back({static_cast<uint32_t>(blocks_.size() - 1), static_cast<uint32_t>(block.size()),
                    static_cast<uint32_t>(text.size())});
  block.append(text);
}

std::string_view TextList::Line(size_t index) const {
  const Ref& ref = lines_[index];
  return std::string_view(blocks_[ref.block]).substr(ref.offset, ref.length);
}

Variant TextList::Item(int32_t position) const {
  if (position < 1 || position > Count())
    throw Z5Error(errnum::kSubscriptOutOfRange, "TextList", "Subscript out of range");
  return std::string(Line(static_cast<size_t>(position - 1)));
}

std::vector<std::string> TextList::Items() const {
  std::vector<std::string> items;
  items.reserve(lines_.size());
  for (size_t i = 0; i < lines_.size(); ++i) items.emplace_back(Line(i));
  return items;
}

}  // namespace z5
