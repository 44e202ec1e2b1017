// Linux implementation of the folder index: readdir(3) for the names, stat(2) for the folder's
// state.
#include "platform/folder_index.h"

#include <dirent.h>
#include <sys/stat.h>

#include <functional>
#include <string_view>

#include "platform/text.h"

namespace z5 {

namespace {

// 32 bits are enough: a match is confirmed on disk before it is answered.
uint32_t NameHash(std::string_view upper) {
  const uint64_t wide = std::hash<std::string_view>{}(upper);
  const uint32_t h = static_cast<uint32_t>(wide ^ (wide >> 32));
  return h ? h : 1;  // 0 marks a free slot
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool IsEntry(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool FolderIndex::State::operator==(const State& o) const {
  return dev == o.dev && ino == o.ino && SameTime(mtime, o.mtime) && SameTime(ctime, o.ctime);
}

void FolderIndex::HashSet::Insert(uint32_t hash) {
  // Linear probing on well-mixed hashes stays short up to a load of 0.8; the table doubles past
  // it, so it holds between 5 and 10 bytes a name.
  if ((size_ + 1) * 5 > slots_.size() * 4) {
    std::vector<uint32_t> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, 0);
    size_ = 0;
    for (uint32_t h : old)
      if (h) Insert(h);
  }
  size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    if (slots_[i] == hash) return;
    if (slots_[i] == 0) {
      slots_[i] = hash;
      ++size_;
      return;
    }
  }
}

bool FolderIndex::HashSet::Contains(uint32_t hash) const {
  if (slots_.empty()) return false;
  size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    if (slots_[i] == hash) return true;
    if (slots_[i] == 0) return false;
  }
}

void FolderIndex::Folder::Add(const std::string& name) {
  std::string upper = UCase(name);
  if (upper == name)
    this->upper.Insert(NameHash(upper));
  else
    mixed.emplace(std::move(upper), name);  // the first of names that differ in case only
}

bool FolderIndex::StateOf(const std::string& folder, State& state) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  state = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), st.st_mtim,
           st.st_ctim};
  return true;
}

FolderIndex::Folder* FolderIndex::Current(const std::string& folder) {
  State now;
  if (!StateOf(folder, now)) {
    folders_.erase(folder);
    return nullptr;
  }
  auto found = folders_.find(folder);
  if (found != folders_.end() && found->second.state == now) return &found->second;
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    folders_.erase(folder);
    return nullptr;
  }
  Folder fresh;
  fresh.state = now;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") fresh.Add(entry->d_name);
  }
  closedir(dir);
  Folder& slot = folders_[folder];
  slot = std::move(fresh);
  return &slot;
}

std::string FolderIndex::Find(const std::string& folder, const std::string& name) {
  Folder* f = Current(folder);
  if (!f) return "";
  std::string upper = UCase(name);
  auto mixed = f->mixed.find(upper);
  if (mixed != f->mixed.end()) return mixed->second;
  // A hash can stand for another name: the upper-case name must be there.
  if (upper != name && f->upper.Contains(NameHash(upper)) &&
      IsEntry(folder == "/" ? "/" + upper : folder + "/" + upper))
    return upper;
  return "";
}

void FolderIndex::Added(const std::string& folder, const std::string& name) {
  auto found = folders_.find(folder);
  if (found == folders_.end()) return;
  found->second.Add(name);
  if (!StateOf(folder, found->second.state)) folders_.erase(found);
}

void FolderIndex::Removed(const std::string& folder) { folders_.erase(folder); }

}  // namespace z5
