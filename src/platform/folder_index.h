// The names of host folders, for finding an entry without regard to case: each folder is read once
// and kept in memory while it does not change; the caller's own creations are added as they
// happen, so that a run that copies thousands of files into one folder reads that folder once,
// not once per new file.
//
// A folder is read again when its identity or its change times differ from those seen after its
// last reading or after the last addition through Added, so entries made by other processes are
// found. What another process makes in the same folder within one clock tick of this object's own
// addition is missed, as it would be by any search that ran just before it.
//
// Memory: a name that is its own upper case (as every name the install run creates) costs one
// 32-bit hash in a table at most 0.8 full (5 to 10 bytes a name); only names with lower-case
// letters are kept as text.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

namespace z5 {

class FolderIndex {
 public:
  // The name on disk of the entry of host folder `folder` that matches `name` without regard to
  // case (ASCII letters), or "" when there is none or the folder cannot be read. The caller has
  // tried the exact name already.
  std::string Find(const std::string& folder, const std::string& name);
  // `name` was created in `folder`, or renamed into it, by the caller.
  void Added(const std::string& folder, const std::string& name);
  // Something in `folder` was removed or renamed away by the caller: the folder is read again at
  // its next search.
  void Removed(const std::string& folder);

 private:
  struct State {
    uint64_t dev = 0, ino = 0;
    timespec mtime{}, ctime{};
    bool operator==(const State& o) const;
  };
  // Hashes of names that are their own upper case, open addressing; 0 marks a free slot.
  class HashSet {
   public:
    void Insert(uint32_t hash);
    bool Contains(uint32_t hash) const;

   private:
    std::vector<uint32_t> slots_;
    size_t size_ = 0;
  };
  struct Folder {
    State state;
    HashSet upper;
    std::unordered_map<std::string, std::string> mixed;  // upper case -> name on disk
    void Add(const std::string& name);
  };
  // The index of `folder`, read again when it changed; null when it cannot be read.
  Folder* Current(const std::string& folder);
  static bool StateOf(const std::string& folder, State& state);

  std::unordered_map<std::string, Folder> folders_;
};

}  // namespace z5
