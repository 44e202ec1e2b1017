// The message list that the publishing components hand back: what they published, or what is
// wrong with the file they were given. Read by position from 1 to Size().
#pragma once

#include <cstdint>

#include "platform/text_list.h"
#include "platform/variant.h"

namespace z5 {

class IMessageList {
 public:
  virtual ~IMessageList() = default;
  virtual int32_t Size() const = 0;
  // The message at `position` (1 to Size()); Z5Error 9 outside that range.
  virtual Variant Item(int32_t position) const = 0;
};

// The built-in list: an ordered text list that answers as a message list.
class MessageList : public TextList, public IMessageList {
 public:
  int32_t Size() const override { return Count(); }
  Variant Item(int32_t position) const override { return TextList::Item(position); }
};

}  // namespace z5
