#include "platform/profile_key_index.h"

namespace z5 {

namespace {

// Whether `count` entries fit into `slots` slots: at most three quarters full, where linear
// probing still finds a key in a few steps and a large file's index stays half the size it would
// be at half full.
bool Fits(size_t count, size_t slots) { return count * 4 <= slots * 3; }

}  // namespace

void ProfileKeyIndex::Insert(uint32_t hash, uint32_t line) {
  if (!Fits(count_ + 1, slots_.size())) Grow();
  size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i].line != kNone) i = (i + 1) & mask;
  slots_[i] = {hash, line};
  ++count_;
}

void ProfileKeyIndex::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.resize(old.empty() ? 16 : old.size() * 2);
  size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.line == kNone) continue;
    size_t i = s.hash & mask;
    while (slots_[i].line != kNone) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

}  // namespace z5
