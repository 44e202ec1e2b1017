/*
 * Keeps the installer's package and file records in three tables of an account set. The
 * constructor finds out which tables exist and may create them. SavePackage, SaveFile and
 * CompletePackage each run in one transaction and check the package first. The readers return
 * nothing when the tables are missing instead of failing. A row in the pending table marks a
 * first-time package until CompletePackage deletes it, and Packages filters on that table.
 */
#include "components/package_records.h"

namespace z5 {

namespace {

// The statements run in this order because z5pav_files and z5pav_packages_pending reference
// z5pav_packages (id). Each statement goes through DdlFor with the connection's kind before it is
// run.
constexpr const char* kTables[] = {
    "CREATE TABLE IF NOT EXISTS z5pav_packages ("
    " id {identity},"
    " name {key} NOT NULL UNIQUE,"
    " version {text} NOT NULL,"
    " saved_at {timestamp} NOT NULL)",
    "CREATE TABLE IF NOT EXISTS z5pav_files ("
    " package_id INTEGER NOT NULL REFERENCES z5pav_packages (id),"
    " file_name {key} NOT NULL,"
    " target_path {text} NOT NULL,"
    " setup_type {text} NOT NULL,"
    " com_package_name {text} NOT NULL,"
    " content {bytes},"
    " recorded_at {timestamp} NOT NULL,"
    " PRIMARY KEY (package_id, file_name))",
    "CREATE TABLE IF NOT EXISTS z5pav_packages_pending ("
    " package_id INTEGER PRIMARY KEY REFERENCES z5pav_packages (id))",
};

// Packages and Files read every text column through this, so a NULL column becomes empty text.
std::string Text(const Variant& v) { return v.IsNull() ? std::string() : v.ToText(); }

}  // namespace

PackageRecords::PackageRecords(Database& db, bool createTables) : db_(db) {
  // Looking first spares every later user the writers' lock that creating takes.
  present_ = db_.TableExists(kPackageTable) && db_.TableExists(kFileTable);
  pendingPresent_ = present_ && db_.TableExists(kPendingTable);
  // Suppose the base tables exist but the pending table does not: present_ is true and
  // pendingPresent_ is false. When creation is allowed, all three statements run, and IF NOT
  // EXISTS leaves the existing two untouched. With createTables false, nothing is created and the
  // flags stay as found.
  if (!pendingPresent_ && createTables) {
    // An account set of an earlier installer has the first two tables only.
    std::vector<std::string> ddl;
    for (const char* table : kTables) ddl.push_back(DdlFor(db_.Kind(), table));
    db_.CreateTables(ddl);
    present_ = pendingPresent_ = true;
  }
}

int32_t PackageRecords::SavePackage(const std::string& name, const std::string& version,
                                    const DateTime& savedAt) {
  if (name.empty())
    throw Z5Error(kDatabaseError, "PackageRecords", "the package record has no package name");
  // A new package is marked pending in the same transaction that adds it; a package of a name
  // that is recorded already keeps its id and its state.
  // The id is read back by name rather than returned by the insert: the SQLite ODBC driver gives
  // no rows from an INSERT ... RETURNING, and SQL Server spells it differently again.
  Transaction tx(db_);
  // added is true only when the insert wrote a row, that is, when no package of that name existed.
  // The SQL Server form holds its locks on the name check until the transaction ends. The other
  // form relies on the UNIQUE name.
  const bool added =
      db_.Execute(db_.Kind() == DatabaseKind::kSqlServer
                      ? "INSERT INTO z5pav_packages (name, version, saved_at) SELECT $1, $2, $3 "
                        "WHERE NOT EXISTS (SELECT 1 FROM z5pav_packages WITH (UPDLOCK, HOLDLOCK) "
                        "WHERE name = $1)"
                      : "INSERT INTO z5pav_packages (name, version, saved_at) VALUES ($1, $2, $3) "
                        "ON CONFLICT (name) DO NOTHING",
                  {name, version, savedAt}) > 0;
  // An existing name keeps its id and its pending state; only the version and saved_at are
  // overwritten.
  if (!added)
    db_.Execute("UPDATE z5pav_packages SET version = $2, saved_at = $3 WHERE name = $1",
                {name, version, savedAt});
  std::vector<Row> rows = db_.Query("SELECT id FROM z5pav_packages WHERE name = $1", {name});
  if (rows.empty())
    throw Z5Error(
        kDatabaseError, "PackageRecords",
        "the package \"" + name + "\" was saved but is not in the account set " + db_.Name());
  // The pending row can only be inserted after the id is read, because that row references the id.
  int32_t id = rows[0].at(0).ToLong();
  if (added) db_.Execute("INSERT INTO z5pav_packages_pending (package_id) VALUES ($1)", {id});
  tx.Commit();
  return id;
}

void PackageRecords::CompletePackage(int32_t packageId) {
  Transaction tx(db_);
  // The existence check gives a clear error for an unknown id. Deleting a pending row that is
  // absent affects nothing, so completing a package twice just deletes nothing the second time.
  if (db_.Query("SELECT 1 FROM z5pav_packages WHERE id = $1", {packageId}).empty())
    throw Z5Error(kDatabaseError, "PackageRecords",
                  "there is no package with id " + std::to_string(packageId) +
                      " in the account set " + db_.Name() + " to complete");
  db_.Execute("DELETE FROM z5pav_packages_pending WHERE package_id = $1", {packageId});
  tx.Commit();
}

int32_t PackageRecords::PackageId(const std::string& name) {
  // The base tables can only be missing when the object was built with createTables false. In that
  // case no query runs and the same not-found error is thrown.
  std::vector<Row> rows = present_
                              ? db_.Query("SELECT id FROM z5pav_packages WHERE name = $1", {name})
                              : std::vector<Row>{};
  if (rows.empty())
    throw Z5Error(kDatabaseError, "PackageRecords",
                  "there is no package \"" + name + "\" in the account set " + db_.Name());
  return rows[0][0].ToLong();
}

void PackageRecords::SaveFile(const FileRecord& file) {
  if (file.fileName.empty())
    throw Z5Error(kDatabaseError, "PackageRecords", "the file record has no file name");
  Transaction tx(db_);
  // This check sits inside the transaction, so a file row is written only while its package row
  // exists.
  if (db_.Query("SELECT 1 FROM z5pav_packages WHERE id = $1", {file.packageId}).empty())
    throw Z5Error(kDatabaseError, "PackageRecords",
                  "there is no package with id " + std::to_string(file.packageId) +
                      " in the account set " + db_.Name() + " to record the file " + file.fileName +
                      " in");
  // The leading two columns, package_id and file_name, form the table's primary key. A record with
  // no content is written as NULL, which FileContent later hands back as a Null Variant.
  db_.Execute(UpsertSql(db_.Kind(), "z5pav_files",
                        {"package_id", "file_name", "target_path", "setup_type", "com_package_name",
                         "content", "recorded_at"},
                        2),
              {file.packageId, file.fileName, file.targetPath, file.setupType, file.comPackageName,
               file.content ? Variant(*file.content) : Variant(Null()), file.recordedAt});
  tx.Commit();
}

std::vector<PackageRow> PackageRecords::Packages() {
  std::vector<PackageRow> out;
  if (!present_) return out;
  // On an account set without the pending table, nothing is filtered. For example, one written by
  // an earlier installer lists all of its packages.
  const std::string pending =
      pendingPresent_ ? " WHERE id NOT IN (SELECT package_id FROM z5pav_packages_pending)" : "";
  for (const Row& r : db_.Query("SELECT id, name, version, saved_at FROM z5pav_packages" + pending +
                                " ORDER BY id"))
    out.push_back({r[0].ToLong(), Text(r[1]), Text(r[2]), Text(r[3])});
  return out;
}

std::vector<FileRow> PackageRecords::Files(int32_t packageId) {
  std::vector<FileRow> out;
  if (!present_) return out;
  // Only the content's byte length is selected, through ByteLengthSql for the connection's kind,
  // so listing files never loads their bytes. A NULL length leaves contentSize empty.
  for (const Row& r :
       db_.Query("SELECT package_id, file_name, target_path, setup_type, com_package_name, " +
                     ByteLengthSql(db_.Kind(), "content") +
                     ", recorded_at FROM z5pav_files WHERE package_id = $1 ORDER BY file_name",
                 {packageId})) {
    FileRow row{r[0].ToLong(), Text(r[1]),   Text(r[2]), Text(r[3]),
                Text(r[4]),    std::nullopt, Text(r[6])};
    if (!r[5].IsNull()) row.contentSize = static_cast<int64_t>(r[5].ToDouble());
    out.push_back(std::move(row));
  }
  return out;
}

std::optional<Variant> PackageRecords::FileContent(int32_t packageId, const std::string& fileName) {
  if (!present_) return std::nullopt;
  std::vector<Row> rows =
      db_.Query("SELECT content FROM z5pav_files WHERE package_id = $1 AND file_name = $2",
                {packageId, fileName});
  // A missing row gives nullopt, while a row with NULL content gives a Null Variant, so callers
  // can tell the two apart.
  if (rows.empty()) return std::nullopt;
  return rows[0][0];
}

}  // namespace z5
