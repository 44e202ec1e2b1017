/*
 * Implements the ordered collection and its JSON loader. Set, Get, Exists and Remove all go
 * through Find, which scans entries_ from front to back, so lookups take time linear in the number
 * of keys and insertion order is kept. LoadFromJson converts the whole document into a separate
 * list before merging it with Set, so a bad value leaves the collection as it was. FromJson
 * reports such values by throwing JsonError with a dotted path.
 */
#include "platform/collection.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/host_files.h"

namespace z5 {

namespace {

struct JsonError {
  std::string message;
};

Variant FromJson(const nlohmann::ordered_json& value, const std::string& where) {
  using json = nlohmann::ordered_json;
  switch (value.type()) {
    case json::value_t::null:
      return Null{};
    case json::value_t::boolean:
      return value.get<bool>();
    case json::value_t::string:
      return value.get<std::string>();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: {
      // Values above the int32 range become doubles: 3000000000 is stored as a double, 5 as an
      // int32, and -3000000000 also as a double, through the check below.
      if (value.is_number_unsigned() &&
          value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return value.get<double>();
      int64_t i = value.get<int64_t>();
      if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
        return static_cast<int32_t>(i);
      return static_cast<double>(i);
    }
    case json::value_t::number_float:
      return value.get<double>();
    case json::value_t::array: {
      TextArray texts;
      for (const auto& item : value) {
        // A single non-text element rejects the whole document. An empty array becomes an empty
        // text array.
        if (!item.is_string()) throw JsonError{"\"" + where + "\": an array may hold texts only"};
        texts.push_back(item.get<std::string>());
      }
      return texts;
    }
    case json::value_t::object: {
      auto nested = std::make_shared<Collection>();
      // Nested keys extend the path, so an error in {"a":{"b":[1]}} is reported under "a.b".
      for (const auto& [key, item] : value.items())
        nested->Set(key, FromJson(item, where + "." + key));
      return ObjectRef(nested);
    }
    default:
      throw JsonError{"\"" + where + "\": unsupported value"};
  }
}

}  // namespace

std::vector<std::pair<std::string, Variant>>::iterator Collection::Find(const std::string& key) {
  return std::find_if(entries_.begin(), entries_.end(), [&](auto& e) { return e.first == key; });
}

std::vector<std::pair<std::string, Variant>>::const_iterator Collection::Find(
    const std::string& key) const {
  return std::find_if(entries_.begin(), entries_.end(), [&](auto& e) { return e.first == key; });
}

void Collection::Set(const std::string& key, Variant value) {
  auto it = Find(key);
  if (it != entries_.end())
    it->second = std::move(value);
  else
    entries_.emplace_back(key, std::move(value));
}

void Collection::SetObject(const std::string& key, ObjectRef object) {
  Set(key, Variant(std::move(object)));
}

Variant Collection::Get(const std::string& key) const {
  auto it = Find(key);
  return it == entries_.end() ? Variant() : it->second;
}

ObjectRef Collection::GetObject(const std::string& key, ObjectRef fallback) const {
  auto it = Find(key);
  // A key holding a null object reference also yields fallback.
  if (it == entries_.end() || !it->second.IsObject() || !it->second.Get<ObjectRef>())
    return fallback;
  return it->second.Get<ObjectRef>();
}

bool Collection::Exists(const std::string& key) const { return Find(key) != entries_.end(); }

bool Collection::Remove(const std::string& key) {
  auto it = Find(key);
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

Status Collection::LoadFromJson(std::string_view json) {
  nlohmann::ordered_json doc;
  try {
    doc = nlohmann::ordered_json::parse(json);
  } catch (const nlohmann::json::parse_error& e) {
    // Every load failure uses code 13, and only the message tells the failures apart.
    return Status::Failure(13, std::string("not valid JSON: ") + e.what());
  }
  if (!doc.is_object()) return Status::Failure(13, "the file must hold one JSON object");
  std::vector<std::pair<std::string, Variant>> loaded;
  try {
    for (const auto& [key, item] : doc.items()) loaded.emplace_back(key, FromJson(item, key));
  } catch (const JsonError& e) {
    return Status::Failure(13, e.message);
  }
  // Keys already present keep their places and take the loaded values, while new keys are appended
  // in document order.
  for (auto& [key, value] : loaded) Set(key, std::move(value));
  return Status::Success();
}

Status Collection::LoadFromHostFile(const std::string& hostPath) {
  std::string content;
  // A read failure is returned as it stands, and no parsing takes place.
  Status s = ReadHostFile(hostPath, content);
  if (!s) return s;
  return LoadFromJson(content);
}

}  // namespace z5
