// The key index of a parsed profile file: an open-addressing hash table from a key's hash to its
// line number. It holds no names (a match is confirmed against the line itself), so it costs
// eight bytes a slot and at most four slots a key. Keys are only added: a change that removes
// lines parses the file again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace z5 {

class ProfileKeyIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The first line stored under `hash` for which `matches(line)` is true, or kNone.
  template <typename Matches>
  uint32_t Find(uint32_t hash, Matches matches) const {
    if (slots_.empty()) return kNone;
    size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.line == kNone) return kNone;
      if (s.hash == hash && matches(s.line)) return s.line;
    }
  }

  // Adds `line` under `hash` (the caller has made sure that no equal key is stored).
  void Insert(uint32_t hash, uint32_t line);

  void Clear() { slots_.clear(), count_ = 0; }

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t line = kNone;
  };
  void Grow();

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace z5
