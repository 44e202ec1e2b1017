// The keyed collection of the shared object library: text keys (compared exactly) to values,
// kept in the order in which keys were first set. It is the unit that the installer and the
// platform's components exchange: package and file records, metadata, changed identifiers.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/variant.h"

namespace z5 {

class Collection : public Object {
 public:
  // Sets a plain value; an existing key keeps its place and gets the new value.
  void Set(const std::string& key, Variant value);
  // Stores an object reference under the key.
  void SetObject(const std::string& key, ObjectRef object);
  // The value under the key; Empty when there is none.
  Variant Get(const std::string& key) const;
  // The object under the key, or `fallback` when the key is missing or holds no object.
  ObjectRef GetObject(const std::string& key, ObjectRef fallback = nullptr) const;
  bool Exists(const std::string& key) const;
  bool Remove(const std::string& key);
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  const std::vector<std::pair<std::string, Variant>>& Entries() const { return entries_; }

  // Fills the collection from a JSON object (the metadata file format, see docs/metadata-files.md):
  // strings become text, whole numbers that fit 32 bits become 32-bit integers, other numbers
  // doubles, true/false Booleans, null Null, arrays of strings text arrays, and nested objects
  // nested collections (object references). Keys that exist are replaced. On failure the
  // collection is unchanged and the status says what is wrong, with line and column.
  Status LoadFromJson(std::string_view json);
  // Reads the file at a host path and loads it as above.
  Status LoadFromHostFile(const std::string& hostPath);

 private:
  std::vector<std::pair<std::string, Variant>>::iterator Find(const std::string& key);
  std::vector<std::pair<std::string, Variant>>::const_iterator Find(const std::string& key) const;
  std::vector<std::pair<std::string, Variant>> entries_;
};

}  // namespace z5
