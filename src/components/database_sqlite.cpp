// The SQLite back end of the database layer: one file, opened with a busy timeout so that
// processes that share it wait for each other instead of failing.
#include <sqlite3.h>
#include <sys/stat.h>

#include <limits>
#include <map>

#include "components/database.h"

namespace z5 {

namespace {

// Holds one sqlite3 connection and a cache of its compiled statements, keyed by the caller's SQL
// text. Execute, Query and the transaction calls all step through Run.
class SqliteDatabase : public Database {
 public:
  SqliteDatabase(sqlite3* db, std::string name, bool readOnly)
      : db_(db), name_(std::move(name)), readOnly_(readOnly) {}
  ~SqliteDatabase() override {
    // Statements are finalized first, because sqlite3_close_v2 would otherwise keep the connection
    // alive as a zombie until they were.
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
  }

  DatabaseKind Kind() const override { return DatabaseKind::kSqlite; }
  const std::string& Name() const override { return name_; }

  int64_t Execute(const std::string& sql, const std::vector<Variant>& params) override {
    Run(sql, params, nullptr);
    // sqlite3_changes64 counts the rows of the most recent INSERT, UPDATE or DELETE on this
    // connection. After any other statement, it still reports that earlier count.
    return sqlite3_changes64(db_);
  }

  std::vector<Row> Query(const std::string& sql, const std::vector<Variant>& params) override {
    std::vector<Row> rows;
    Run(sql, params, &rows);
    return rows;
  }

  // A writer takes SQLite's write lock at BEGIN IMMEDIATE, so a second writer waits on the busy
  // timeout. Two deferred writers could instead each block the other. A read-only connection
  // begins deferred.
  void Begin() override { Run(readOnly_ ? "BEGIN" : "BEGIN IMMEDIATE", {}, nullptr); }
  void Commit() override { Run("COMMIT", {}, nullptr); }
  void Rollback() override { Run("ROLLBACK", {}, nullptr); }

  bool TableExists(const std::string& table) override {
    return !Query(TableExistsSql(DatabaseKind::kSqlite), {table}).empty();
  }

  void CreateTables(const std::vector<std::string>& statements) override {
    Transaction tx(*this);  // BEGIN IMMEDIATE: one writer at a time
    for (const auto& sql : statements) Execute(sql, {});
    tx.Commit();
  }

 private:
  sqlite3_stmt* Prepare(const std::string& sql) {
    if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    // SQLite compiles the rewritten text, while the cache key stays the caller's SQL.
    std::string numbered = ToNumberedParameters(sql);
    // The length includes the terminating zero, which spares SQLite a copy. Because the tail
    // pointer is null, only the first statement in the text is compiled.
    if (sqlite3_prepare_v2(db_, numbered.c_str(), static_cast<int>(numbered.size()) + 1, &stmt,
                           nullptr) != SQLITE_OK)
      Fail(sqlite3_errmsg(db_));
    statements_[sql] = stmt;
    return stmt;
  }

  // `index` is 1-based, as the sqlite3_bind functions require.
  void Bind(sqlite3_stmt* stmt, int index, const Variant& v) {
    int rc = SQLITE_OK;
    if (v.IsEmpty() || v.IsNull()) {
      rc = sqlite3_bind_null(stmt, index);
    } else if (v.Holds<bool>()) {
      rc = sqlite3_bind_int(stmt, index, v.Get<bool>() ? 1 : 0);
    } else if (v.Holds<int16_t>() || v.Holds<int32_t>()) {
      rc = sqlite3_bind_int(stmt, index, v.ToLong());
    } else if (v.Holds<double>()) {
      rc = sqlite3_bind_double(stmt, index, v.Get<double>());
    } else if (v.Holds<Bytes>()) {
      const Bytes& b = v.Get<Bytes>();
      // An empty array becomes a zero-length blob rather than NULL, which a null data pointer
      // given to sqlite3_bind_blob64 would produce. SQLITE_TRANSIENT makes SQLite copy the bytes
      // before the call returns.
      rc = b.empty() ? sqlite3_bind_zeroblob(stmt, index, 0)
                     : sqlite3_bind_blob64(stmt, index, b.data(), b.size(), SQLITE_TRANSIENT);
    } else if (v.IsText() || v.Holds<DateTime>()) {
      // `text` dies before the statement steps, so SQLITE_TRANSIENT is needed to make SQLite keep
      // its own copy.
      std::string text = v.ToText();
      rc =
          sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
      throw Z5Error(errnum::kTypeMismatch, "Database",
                    "Type mismatch: parameter $" + std::to_string(index) +
                        " is neither a plain value nor a byte array");
    }
    if (rc != SQLITE_OK) Fail(sqlite3_errmsg(db_));
  }

  // `col` is 0-based, unlike the bind index. The storage class of each value picks the Variant
  // kind, not the column's declared type, so one column can give different kinds from row to row.
  static Variant ColumnValue(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 n = sqlite3_column_int64(stmt, col);
        return IntegerValue(n);
      }
      case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, col);
      case SQLITE_BLOB: {
        const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, col));
        int size = sqlite3_column_bytes(stmt, col);
        // A zero-length blob may come back as a null pointer, so it becomes an empty byte array,
        // not NULL.
        return data ? Bytes(data, data + size) : Bytes();
      }
      case SQLITE_TEXT: {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        // The length is read after sqlite3_column_text, so it counts UTF-8 bytes and keeps any
        // embedded zero.
        return std::string(data, sqlite3_column_bytes(stmt, col));
      }
      default:
        return Null();
    }
  }

  void Run(const std::string& sql, const std::vector<Variant>& params, std::vector<Row>* rows) {
    sqlite3_stmt* stmt = Prepare(sql);
    // Resetting and clearing the bindings on every exit, including a throw from Bind or a failed
    // step, leaves the cached statement ready for its next use.
    struct ResetOnExit {
      sqlite3_stmt* s;
      ~ResetOnExit() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
      }
    } reset{stmt};
    // SQLite reports the largest parameter index, so a placeholder that repeats the same number is
    // counted once.
    int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != static_cast<int>(params.size()))
      Fail("the statement takes " + std::to_string(expected) + " values, " +
           std::to_string(params.size()) + " given: " + sql);
    for (size_t i = 0; i < params.size(); ++i) Bind(stmt, static_cast<int>(i) + 1, params[i]);
    for (;;) {
      // Without `rows`, the statement is still stepped until SQLITE_DONE, so each of its changes
      // is made.
      int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) return;
      if (rc != SQLITE_ROW) Fail(sqlite3_errmsg(db_));
      if (!rows) continue;
      Row row;
      int columns = sqlite3_column_count(stmt);
      for (int c = 0; c < columns; ++c) row.push_back(ColumnValue(stmt, c));
      rows->push_back(std::move(row));
    }
  }

  sqlite3* db_;
  std::string name_;
  bool readOnly_;
  std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<Database> OpenSqliteDatabase(const std::string& hostPath, DatabaseAccess access,
                                             const std::string& displayName) {
  // A given display name replaces the path both in messages and in Name().
  std::string name = displayName.empty() ? hostPath : displayName;
  auto fail = [&](const std::string& why) -> std::unique_ptr<Database> {
    throw Z5Error(kDatabaseError, "Database", name + ": " + why);
  };
  struct stat st {};
  // Without kCreate, the file must already exist, which stat checks before SQLite opens it.
  if (access != DatabaseAccess::kCreate && stat(hostPath.c_str(), &st) != 0)
    return fail("the database file does not exist");
  int flags = access == DatabaseAccess::kReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (access == DatabaseAccess::kCreate) flags |= SQLITE_OPEN_CREATE;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(hostPath.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // sqlite3_open_v2 may return a handle that carries the error even on failure, and that handle
    // must still be closed. A null handle means SQLite could not allocate one.
    std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    return fail(why);
  }
  sqlite3_extended_result_codes(db, 1);
  // A statement waits up to 10000 ms, ten seconds, on a locked database before it fails as busy.
  sqlite3_busy_timeout(db, 10000);
  auto database = std::make_unique<SqliteDatabase>(db, name, access == DatabaseAccess::kReadOnly);
  // Reading the schema proves that the file is a database; references between tables hold.
  database->Query("SELECT count(*) FROM sqlite_master", {});
  // SQLite enforces foreign keys only when this is set, and the setting lasts for this connection
  // only.
  database->Execute("PRAGMA foreign_keys = ON", {});
  return database;
}

}  // namespace z5
