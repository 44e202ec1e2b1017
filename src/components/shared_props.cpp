/*
 * Keeps shared properties in a SQLite table keyed by process id and name, each value stored as a
 * kind code plus a column value. Object values also go into the in-process SharedObjectTable,
 * because the row holds only their kind. ShareProps opens the store lazily in Store(), creating
 * and sharing it on first use. addproperty upserts the row and keeps the object table in step;
 * GetProperty reads the row and decodes it, or looks up the object.
 */
#include "components/shared_props.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "platform/host_access.h"
#include "platform/host_files.h"

namespace z5 {

namespace {

// How a stored value is kept: its kind and a column value.
enum Kind : int32_t {
  // These numbers are written to the kind column and read back by Decode, so rows already stored
  // depend on them.
  kEmpty = 0,
  kNull = 1,
  kBool = 2,
  kInt16 = 3,
  kInt32 = 4,
  kDouble = 5,
  kText = 6,
  kDate = 7,
  kBytes = 8,
  kTextArray = 9,
  kObject = 10,
};

// bool and int16 widen to int32 (true becomes 1), a date becomes its GeneralText and a text array
// a JSON array text. Empty, null and every other value (objects) store a null column; only the
// kind tells them apart.
std::pair<int32_t, Variant> Encode(const Variant& v) {
  if (v.IsEmpty()) return {kEmpty, Null()};
  if (v.IsNull()) return {kNull, Null()};
  if (v.Holds<bool>()) return {kBool, int32_t{v.Get<bool>() ? 1 : 0}};
  if (v.Holds<int16_t>()) return {kInt16, int32_t{v.Get<int16_t>()}};
  if (v.Holds<int32_t>()) return {kInt32, v.Get<int32_t>()};
  if (v.Holds<double>()) return {kDouble, v.Get<double>()};
  if (v.IsText()) return {kText, v.Get<std::string>()};
  if (v.Holds<DateTime>()) return {kDate, v.Get<DateTime>().GeneralText()};
  if (v.IsBytes()) return {kBytes, v.Get<Bytes>()};
  if (v.Holds<TextArray>()) return {kTextArray, nlohmann::json(v.Get<TextArray>()).dump()};
  return {kObject, Null()};
}

// The column is converted, not checked: a kBool row holding 2 decodes as true. kText and any
// unknown kind fall to the text default.
Variant Decode(int32_t kind, const Variant& value) {
  switch (kind) {
    case kEmpty:
      return Variant();
    case kNull:
      return Null();
    case kBool:
      return value.ToLong() != 0;
    case kInt16:
      return value.ToInteger();
    case kInt32:
      return value.ToLong();
    case kDouble:
      return value.ToDouble();
    case kDate: {
      DateTime d;
      // A field that sscanf cannot read keeps the value DateTime gave it.
      std::sscanf(value.ToText().c_str(), "%d-%d-%d %d:%d:%d", &d.Year, &d.Month, &d.Day, &d.Hour,
                  &d.Minute, &d.Second);
      return d;
    }
    case kBytes:
      return value.IsBytes() ? value : Variant(Bytes());
    case kTextArray:
      // parse throws when the column text is not JSON.
      return nlohmann::json::parse(value.ToText()).get<TextArray>();
    default:
      return value.ToText();
  }
}

// Every lookup failure surfaces as the invalid-procedure-call error with PropsMgr.ShareProps as
// its source.
[[noreturn]] void NotStored(int32_t processId, const std::string& name, const std::string& why) {
  throw Z5Error(
      errnum::kInvalidProcedureCall, "PropsMgr.ShareProps",
      "shared property \"" + name + "\" of process " + std::to_string(processId) + " " + why);
}

}  // namespace

void SharedObjectTable::Put(int32_t processId, const std::string& name, ObjectRef object) {
  // A second Put under the same process and name replaces the first object.
  objects_[{processId, name}] = std::move(object);
}

// Erasing a key that is not there does nothing.
void SharedObjectTable::Remove(int32_t processId, const std::string& name) {
  objects_.erase({processId, name});
}

ObjectRef SharedObjectTable::Find(int32_t processId, const std::string& name) const {
  auto it = objects_.find({processId, name});
  return it == objects_.end() ? nullptr : it->second;
}

std::string SharedPropsStorePath(const Machine& machine) {
  // Every process and user of the machine gets the same path, which is how they share values.
  return machine.HostFile("shared/props.db");
}

Status PrepareSharedPropsStore(const Machine& machine) {
  std::string folder = HostDirName(SharedPropsStorePath(machine));
  // On Windows the program's data folder is made by the first run that needs it.
  if (Status s = MakeHostFolder(machine.Root(), HostAccess::kOwnerWrites); !s) return s;
  // The shared folder lies below the machine root, so the root is made first.
  if (Status s = MakeHostFolder(folder, HostAccess::kEveryoneWrites); !s) return s;
  // A folder that this user made earlier with other rights is opened to every user.
  return ShareHostPath(folder, HostAccess::kEveryoneWrites);
}

Database& ShareProps::Store() {
  // The store is opened once per ShareProps and then reused.
  if (store_) return *store_;
  std::string path = SharedPropsStorePath(machine_);
  std::error_code ec;
  // The folder is prepared only when the file is missing; a failed preparation throws with the
  // status's number and text.
  if (!std::filesystem::exists(HostFsPath(path), ec)) {
    if (Status s = PrepareSharedPropsStore(machine_); !s)
      throw Z5Error(s.ErrNumber(), "PropsMgr.ShareProps", "shared-properties store: " + s.Text);
  }
  store_ = OpenSqliteDatabase(path, DatabaseAccess::kCreate);
  // The process that created the file opens it to every user; later ones find it so.
  ShareHostPath(path, HostAccess::kEveryoneWrites);
  // The primary key on (process_id, name) is what the ON CONFLICT upsert in addproperty relies on.
  if (!store_->TableExists("shared_props"))
    store_->CreateTables(
        {"CREATE TABLE IF NOT EXISTS shared_props ("
         " process_id INTEGER NOT NULL,"
         " name TEXT NOT NULL,"
         " kind INTEGER NOT NULL,"
         " value,"
         " saved_at TEXT NOT NULL,"
         " PRIMARY KEY (process_id, name))"});
  return *store_;
}

void ShareProps::addproperty(int32_t& processId, const std::string& name, const Variant& value) {
  auto [kind, column] = Encode(value);
  // A second call for the same process and name overwrites kind, value and saved_at in the
  // existing row.
  Store().Execute(
      "INSERT INTO shared_props (process_id, name, kind, value, saved_at) "
      "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (process_id, name) DO UPDATE SET "
      "kind = excluded.kind, value = excluded.value, saved_at = excluded.saved_at",
      {processId, name, kind, column, DateTime::Now()});
  // The object table follows the row: a plain value stored over an object removes the old object
  // from this process's table.
  if (kind == kObject)
    objects_->Put(processId, name, value.Get<ObjectRef>());
  else
    objects_->Remove(processId, name);
}

Variant ShareProps::GetProperty(int32_t& processId, const std::string& name) {
  std::vector<Row> rows =
      Store().Query("SELECT kind, value FROM shared_props WHERE process_id = $1 AND name = $2",
                    {processId, name});
  // There is no default value: a missing row raises the error.
  if (rows.empty()) NotStored(processId, name, "is not set");
  int32_t kind = rows[0][0].ToLong();
  if (kind != kObject) return Decode(kind, rows[0][1]);
  // An object stored from another process has no entry in this process's table, so the lookup
  // fails and raises the error below.
  if (ObjectRef object = objects_->Find(processId, name)) return object;
  NotStored(processId, name, "is an object of another process, which this process cannot reach");
}

}  // namespace z5
