#include "platform/text_list.h"

#include "platform/error.h"

namespace z5 {

Variant TextList::Item(int32_t position) const {
  if (position < 1 || position > Count())
    throw Z5Error(errnum::kSubscriptOutOfRange, "TextList", "Subscript out of range");
  return items_[static_cast<size_t>(position - 1)];
}

}  // namespace z5
