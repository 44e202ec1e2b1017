/*
 * Builds values and keeps the key tree. A key stores its values in a vector in creation order,
 * with a hash map from each upper-cased name to its place. DeleteValue only drops the map entry
 * and counts the place as removed; Compact later closes the gaps and rewrites the places, when
 * Values() is called or when removed places pass half the vector. Sub-keys are owned through a map
 * keyed by the upper-cased name, and a copy is deep. The path helpers split and check key paths.
 */
#include "platform/registry_hive.h"

#include <algorithm>

#include "platform/path_function.h"
#include "platform/text.h"

namespace z5 {

RegValue TextValue(std::string name, uint32_t type, std::string_view utf8, const CodePage& ansi) {
  // The UTF-8 text is converted to the code page, and then the NUL is appended.
  RegValue v{std::move(name), type, ansi.FromUtf8(utf8).Text};
  v.Data.push_back('\0');
  return v;
}

RegValue DwordValue(std::string name, uint32_t number) {
  RegValue v{std::move(name), regtype::kDword, {}};
  // For example, 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) v.Data.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
  return v;
}

RegKey::RegKey(const RegKey& other)
    : name_(other.name_), values_(other.Values()), valueAt_(other.valueAt_) {
  for (const auto& [upper, key] : other.keys_) keys_.emplace(upper, std::make_unique<RegKey>(*key));
}

RegKey& RegKey::operator=(const RegKey& other) {
  if (this != &other) {
    // Copies first, so a copy that throws leaves *this unchanged.
    RegKey copy(other);
    *this = std::move(copy);
  }
  return *this;
}

const RegValue* RegKey::FindValue(std::string_view name) const {
  auto it = valueAt_.find(UCase(name));
  return it == valueAt_.end() ? nullptr : &values_[it->second];
}

void RegKey::SetValue(RegValue value) {
  // When the name exists, the map keeps the old place and the stored name keeps its first case;
  // only the type and data change.
  auto [it, added] = valueAt_.emplace(UCase(value.Name), values_.size());
  if (added) {
    values_.push_back(std::move(value));
    return;
  }
  RegValue& v = values_[it->second];
  v.Type = value.Type;
  v.Data = std::move(value.Data);
}

bool RegKey::DeleteValue(std::string_view name) {
  auto it = valueAt_.find(UCase(name));
  if (it == valueAt_.end()) return false;
  valueAt_.erase(it);
  // For example, with 10 places the sixth removal makes 12 > 10, which triggers a compaction.
  if (++removed_ * 2 > values_.size()) Compact();
  return true;
}

const std::vector<RegValue>& RegKey::Values() const {
  if (removed_) Compact();
  return values_;
}

void RegKey::Compact() const {
  // Walking in order keeps the survivors in creation order. kept never passes i, so each move goes
  // to an earlier place.
  size_t kept = 0;
  for (size_t i = 0; i < values_.size(); ++i) {
    // A place still holds its value when the name leads to it (a value made again after its
    // removal has a later place).
    auto it = valueAt_.find(UCase(values_[i].Name));
    if (it == valueAt_.end() || it->second != i) continue;
    it->second = kept;
    if (kept != i) values_[kept] = std::move(values_[i]);
    ++kept;
  }
  values_.resize(kept);
  removed_ = 0;
}

std::vector<const RegKey*> RegKey::SubKeys() const {
  std::vector<const RegKey*> out;
  out.reserve(keys_.size());
  for (const auto& [upper, key] : keys_) out.push_back(key.get());
  return out;
}

RegKey* RegKey::FindKey(std::string_view name) {
  auto it = keys_.find(UCase(name));
  return it == keys_.end() ? nullptr : it->second.get();
}

const RegKey* RegKey::FindKey(std::string_view name) const {
  auto it = keys_.find(UCase(name));
  return it == keys_.end() ? nullptr : it->second.get();
}

RegKey& RegKey::AddKey(const std::string& name) {
  // Inserts an empty slot, which is filled only when new. An existing key keeps the case of its
  // first name.
  auto& slot = keys_[UCase(name)];
  if (!slot) slot = std::make_unique<RegKey>(name);
  return *slot;
}

// Erasing the owner frees the whole subtree below it.
bool RegKey::DeleteKey(std::string_view name) { return keys_.erase(UCase(name)) > 0; }

const RegKey* RegKey::Find(const std::vector<std::string>& parts) const {
  const RegKey* key = this;
  for (const std::string& part : parts) {
    key = key->FindKey(part);
    if (!key) return nullptr;
  }
  return key;
}

RegKey* RegKey::Find(const std::vector<std::string>& parts) {
  // The const_cast is allowed here because this object itself is not const.
  return const_cast<RegKey*>(static_cast<const RegKey*>(this)->Find(parts));
}

size_t KeyPathDepth(std::string_view path) {
  if (path.empty()) return 0;
  // For example, "A\\B\\" becomes "A\\B", which holds one backslash and gives depth 2.
  if (path.back() == '\\') path.remove_suffix(1);
  return static_cast<size_t>(std::count(path.begin(), path.end(), '\\')) + 1;
}

bool SplitKeyPath(std::string_view path, std::vector<std::string>& parts) {
  parts.clear();
  if (path.empty()) return true;
  if (KeyPathDepth(path) > kMaxKeyDepth) return false;
  if (path.back() == '\\') path.remove_suffix(1);
  // For example, "A\\\\B" splits into "A", "" and "B", and fails. An empty path gives no names and
  // stands for the root.
  for (std::string& part : Split(path, '\\')) {
    if (part.empty()) return false;
    parts.push_back(std::move(part));
  }
  return true;
}

bool ParseRootKeyPath(std::string_view fullPath, int32_t& root, std::string& subPath) {
  static const struct {
    const char* longName;
    const char* shortName;
    int32_t handle;
  } kRoots[] = {
      {"HKEY_CLASSES_ROOT", "HKCR", regroot::kClassesRoot},
      {"HKEY_CURRENT_USER", "HKCU", regroot::kCurrentUser},
      {"HKEY_LOCAL_MACHINE", "HKLM", regroot::kLocalMachine},
      {"HKEY_USERS", "HKU", regroot::kUsers},
      {"HKEY_CURRENT_CONFIG", "HKCC", regroot::kCurrentConfig},
  };
  size_t slash = fullPath.find('\\');
  std::string_view first = fullPath.substr(0, slash);
  for (const auto& r : kRoots) {
    if (EqualsNoCase(first, r.longName) || EqualsNoCase(first, r.shortName)) {
      root = r.handle;
      // "HKLM" alone gives an empty subPath. The rest after the first "\" is copied as it is,
      // without checks.
      subPath = slash == std::string_view::npos ? "" : std::string(fullPath.substr(slash + 1));
      return true;
    }
  }
  return false;
}

std::string NormalizeRegName(std::string_view name, const CodePage& ansi) {
  std::string cut = TrimNull(name);
  return ansi.ToUtf8(ansi.FromUtf8(cut).Text).Text;
}

}  // namespace z5
