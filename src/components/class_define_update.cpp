/*
 * Publishes one metadata collection into the account set. IssueMetadata checks ClassID, Caption
 * and Version, and collects every problem into a message list before giving up. It then stores the
 * whole collection as JSON through PublishingStore inside one transaction. The changed identifier
 * is noted only after the commit. ToJson and CollectionToJson do the conversion, keeping entries
 * in their given order.
 */
#include "components/class_define_update.h"

#include <nlohmann/json.hpp>

#include "components/account_set.h"
#include "components/message_list.h"
#include "components/publishing_store.h"

namespace z5 {

namespace {

using Json = nlohmann::ordered_json;

// Booleans are tested before integers. Only 16- and 32-bit integers become JSON numbers through
// ToLong. A nested object becomes a JSON object only when it is a Collection; any other object
// becomes null.
Json ToJson(const Variant& value) {
  if (value.IsEmpty() || value.IsNull()) return nullptr;
  if (value.Holds<bool>()) return value.Get<bool>();
  if (value.Holds<int16_t>() || value.Holds<int32_t>()) return value.ToLong();
  if (value.Holds<double>()) return value.Get<double>();
  if (value.Holds<TextArray>()) return value.Get<TextArray>();
  if (value.Holds<Bytes>()) return value.Get<Bytes>();
  if (value.IsObject()) {
    auto nested = std::dynamic_pointer_cast<Collection>(value.Get<ObjectRef>());
    if (!nested) return nullptr;
    Json object = Json::object();
    for (const auto& [key, item] : nested->Entries()) object[key] = ToJson(item);
    return object;
  }
  return value.ToText();  // texts and dates
}

}  // namespace

std::string CollectionToJson(const Collection& collection) {
  Json object = Json::object();
  for (const auto& [key, item] : collection.Entries()) object[key] = ToJson(item);
  // The output is compact with non-ASCII text kept as is; bytes that are not valid UTF-8 are
  // replaced rather than making dump throw.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Variant ClassDefineUpdate::IssueMetadata(std::string& connection, Collection& metadata,
                                         std::shared_ptr<Collection>& dctIDChanged,
                                         ObjectRef& messages) {
  auto list = std::make_shared<MessageList>();
  // Set first, so the caller holds the list even when a later step throws.
  messages = list;

  MetadataRow row;
  // All three checks run before the early return, so one call reports every bad item at once, for
  // example a missing ClassID and a negative Version together.
  const Variant id = metadata.Get("ClassID");
  if (!metadata.Exists("ClassID"))
    list->Append(lang_.FormatLangString("元数据缺少必需的项 %1", {"ClassID"}));
  else if (!id.IsText())
    list->Append(lang_.FormatLangString("元数据项 %1 必须是文本", {"ClassID"}));
  else if (!IsPublishedId(id.ToText()))
    list->Append(lang_.FormatLangString(
        "元数据的 ClassID“%1”无效：只能由字母、数字、“_”、“.”和“-”组成，最多 64 个字符", {id}));
  else
    row.classId = id.ToText();

  const Variant caption = metadata.Get("Caption");
  if (caption.IsText())
    row.caption = caption.ToText();
  else if (metadata.Exists("Caption"))
    list->Append(lang_.FormatLangString("元数据项 %1 必须是文本", {"Caption"}));

  const Variant version = metadata.Get("Version");
  // A double such as 2.0 or a negative number is refused; an absent Version leaves the row's
  // default.
  if ((version.Holds<int16_t>() || version.Holds<int32_t>()) && version.ToLong() >= 0)
    row.version = version.ToLong();
  else if (metadata.Exists("Version"))
    list->Append(lang_.FormatLangString("元数据项 %1 必须是不小于 0 的整数", {"Version"}));

  if (list->Size() > 0) return false;

  row.definition = CollectionToJson(metadata);
  row.publishedBy = PublishingUser(userName_);
  // Opened with the default read-write access, so a missing SQLite account set is not created
  // here.
  auto db = OpenAccountSet(connection, machine_);
  PublishingStore store(*db);
  // If PublishMetadata throws, the transaction is never committed and the error propagates with
  // nothing noted in dctIDChanged.
  Transaction tx(*db);
  PublishChange change = store.PublishMetadata(row, DateTime::Now());
  tx.Commit();
  // Placed after Commit, so the changed list only ever names committed changes, including
  // unchanged ones.
  NoteChanged(dctIDChanged, "Class:" + row.classId, change);
  switch (change) {
    case PublishChange::kAdded:
      list->Append(lang_.FormatLangString("新增元数据 %1", {row.classId}));
      break;
    case PublishChange::kUpdated:
      list->Append(lang_.FormatLangString("更新元数据 %1", {row.classId}));
      break;
    case PublishChange::kUnchanged:
      list->Append(lang_.FormatLangString("元数据 %1 没有变化", {row.classId}));
      break;
  }
  return true;
}

}  // namespace z5
