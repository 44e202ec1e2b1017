/*
 * Stores published class metadata and main-console functions in two account-set tables. Each
 * publish reports whether it added, changed or left a row alone. Each Publish call reads the
 * current row by key and compares its content columns before upserting. NoteChanged folds those
 * results into the run's collection, PublishingUser picks the name to record, and IsPublishedId
 * checks identifiers.
 */
#include "components/publishing_store.h"

#include <cctype>

#include "platform/host_access.h"

namespace z5 {

namespace {

constexpr const char* kTables[] = {
    "CREATE TABLE IF NOT EXISTS z5_class_metadata ("
    " class_id {key} PRIMARY KEY,"
    " caption {text} NOT NULL,"
    " version INTEGER,"
    " definition {text} NOT NULL,"
    " published_by {text} NOT NULL,"
    " published_at {timestamp} NOT NULL)",
    "CREATE TABLE IF NOT EXISTS z5_console_functions ("
    " function_id {key} PRIMARY KEY,"
    " caption {text} NOT NULL,"
    " command {text} NOT NULL,"
    " parent_id {text} NOT NULL,"
    " sort_order INTEGER NOT NULL,"
    " source_file {text} NOT NULL,"
    " published_by {text} NOT NULL,"
    " published_at {timestamp} NOT NULL)",
};

std::string Text(const Variant& v) { return v.IsNull() ? std::string() : v.ToText(); }

// An absent version is written as SQL NULL rather than 0, so it reads back as absent and compares
// equal on the next publish.
Variant Optional(const std::optional<int32_t>& n) { return n ? Variant(*n) : Variant(Null()); }

}  // namespace

PublishingStore::PublishingStore(Database& db) : db_(db) {
  // CREATE TABLE IF NOT EXISTS runs on every construction, so an existing account set keeps its
  // rows.
  db_.CreateTables({DdlFor(db_.Kind(), kTables[0]), DdlFor(db_.Kind(), kTables[1])});
}

PublishChange PublishingStore::PublishMetadata(const MetadataRow& row, const DateTime& now) {
  std::vector<Row> old =
      db_.Query("SELECT caption, version, definition FROM z5_class_metadata WHERE class_id = $1",
                {row.classId});
  if (!old.empty()) {
    std::optional<int32_t> version;
    // A stored NULL becomes nullopt. A row without a version therefore matches an incoming row
    // without one, but not one whose version is 0.
    if (!old[0][1].IsNull()) version = old[0][1].ToLong();
    // published_by is not compared. The same content published by another user reports kUnchanged
    // and keeps the first publisher and time.
    if (Text(old[0][0]) == row.caption && version == row.version &&
        Text(old[0][2]) == row.definition)
      return PublishChange::kUnchanged;
  }
  db_.Execute(
      UpsertSql(db_.Kind(), "z5_class_metadata",
                {"class_id", "caption", "version", "definition", "published_by", "published_at"},
                1),
      {row.classId, row.caption, Optional(row.version), row.definition, row.publishedBy, now});
  return old.empty() ? PublishChange::kAdded : PublishChange::kUpdated;
}

PublishChange PublishingStore::PublishFunction(const ConsoleFunctionRow& row, const DateTime& now) {
  std::vector<Row> old = db_.Query(
      "SELECT caption, command, parent_id, sort_order FROM z5_console_functions "
      "WHERE function_id = $1",
      {row.id});
  // source_file and published_by are not compared either. A function whose four compared columns
  // are unchanged keeps its old source_file even when it comes from another file.
  if (!old.empty() && Text(old[0][0]) == row.caption && Text(old[0][1]) == row.command &&
      Text(old[0][2]) == row.parent && old[0][3].ToLong() == row.order)
    return PublishChange::kUnchanged;
  db_.Execute(UpsertSql(db_.Kind(), "z5_console_functions",
                        {"function_id", "caption", "command", "parent_id", "sort_order",
                         "source_file", "published_by", "published_at"},
                        1),
              {row.id, row.caption, row.command, row.parent, row.order, row.sourceFile,
               row.publishedBy, now});
  return old.empty() ? PublishChange::kAdded : PublishChange::kUpdated;
}

std::vector<MetadataRow> PublishingStore::Metadata() {
  std::vector<MetadataRow> rows;
  for (const Row& r :
       db_.Query("SELECT class_id, caption, version, definition, published_by, published_at "
                 "FROM z5_class_metadata ORDER BY class_id")) {
    MetadataRow row{Text(r[0]), Text(r[1]), std::nullopt, Text(r[3]), Text(r[4]), Text(r[5])};
    if (!r[2].IsNull()) row.version = r[2].ToLong();
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<ConsoleFunctionRow> PublishingStore::Functions() {
  std::vector<ConsoleFunctionRow> rows;
  for (const Row& r :
       db_.Query("SELECT function_id, caption, command, parent_id, sort_order, source_file, "
                 "published_by, published_at FROM z5_console_functions ORDER BY function_id"))
    rows.push_back({Text(r[0]), Text(r[1]), Text(r[2]), Text(r[3]), r[4].ToLong(), Text(r[5]),
                    Text(r[6]), Text(r[7])});
  return rows;
}

void NoteChanged(std::shared_ptr<Collection>& dctIDChanged, const std::string& key,
                 PublishChange change) {
  // A key reported kUpdated and then kAdded in the same run ends as "added". A key reported kAdded
  // and then kUpdated also stays "added".
  if (change == PublishChange::kUnchanged) return;
  if (!dctIDChanged) dctIDChanged = std::make_shared<Collection>();
  if (dctIDChanged->Get(key) == Variant("added")) return;
  dctIDChanged->Set(key, change == PublishChange::kAdded ? "added" : "updated");
}

std::string PublishingUser(const std::function<std::string()>& userName) {
  // An empty std::function counts the same as an empty name and falls back to the operating-system
  // account.
  std::string name = userName ? userName() : "";
  if (!name.empty()) return name;
  return CurrentUserName();
}

bool IsPublishedId(const std::string& id) {
  // "Class.A-1" passes. "a b" fails on the space, and a 65-character id fails on length. Each byte
  // goes to isalnum as unsigned char, so bytes above 127 never reach it as negative values.
  if (id.empty() || id.size() > 64) return false;
  for (unsigned char c : id)
    if (!std::isalnum(c) && c != '_' && c != '.' && c != '-') return false;
  return true;
}

}  // namespace z5
