// A connection to a relational database: the layer under the account set and the component
// stores. One interface with a SQLite and a PostgreSQL back end. Every statement is prepared and
// its values are bound as parameters, never pasted into the SQL text. Statements are written once
// for both back ends with the parameters "$1", "$2", ...
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/variant.h"

namespace z5 {

// The error number of a failed database operation (the platform's "unspecified error"); the
// description holds the database's own message.
inline constexpr int32_t kDatabaseError = -2147467259;

using Row = std::vector<Variant>;

enum class DatabaseKind { kSqlite, kPostgres };

// A CREATE TABLE statement for the back end: the column types that the back ends spell
// differently are written "{identity}" (an integer primary key that the database assigns and never
// gives twice), "{bytes}" (binary data) and "{timestamp}" (a local date and time to the second).
std::string DdlFor(DatabaseKind kind, std::string_view ddl);

enum class DatabaseAccess {
  kReadWrite,  // the database must exist
  kCreate,     // a missing SQLite file is created (never for PostgreSQL, whose database must exist)
  kReadOnly,   // every write is refused by the database itself
};

class Database {
 public:
  virtual ~Database() = default;

  virtual DatabaseKind Kind() const = 0;
  // How the database is named in messages ("C:\Z5\ACCT\DEMO.DB", "PostgreSQL database z5 on
  // 127.0.0.1:5432"), never with a password.
  virtual const std::string& Name() const = 0;

  // Runs a statement; returns the number of rows that it changed. Values bind to "$1", "$2", ...:
  // Empty and Null as NULL, Booleans as 1/0, numbers, texts, dates as "YYYY-MM-DD HH:MM:SS" and
  // byte arrays as binary data; text arrays and objects are refused (type mismatch, 13).
  virtual int64_t Execute(const std::string& sql, const std::vector<Variant>& params = {}) = 0;
  // Runs a query and returns every row. Columns come back as Null, 32-bit integers (larger ones
  // as doubles), doubles, Booleans (PostgreSQL), byte arrays (BLOB / bytea) or texts (everything
  // else, dates and times in the form they were written).
  virtual std::vector<Row> Query(const std::string& sql,
                                 const std::vector<Variant>& params = {}) = 0;

  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;

  // True when the table exists (in the schemas that unqualified names reach).
  virtual bool TableExists(const std::string& table) = 0;
  // Runs the statements that create tables and indexes (each written with "IF NOT EXISTS") in one
  // transaction that no other process runs at the same time, so that two first users of a fresh
  // database do not collide.
  virtual void CreateTables(const std::vector<std::string>& statements) = 0;

 protected:
  [[noreturn]] void Fail(const std::string& what) const;
};

// Begins a transaction and rolls it back unless Commit() ran, so that an exception leaves no
// half-done change behind.
class Transaction {
 public:
  explicit Transaction(Database& db) : db_(db) { db_.Begin(); }
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Database& db_;
  bool open_ = true;
};

// Opens a SQLite database file (host path).
std::unique_ptr<Database> OpenSqliteDatabase(const std::string& hostPath, DatabaseAccess access,
                                             const std::string& displayName = "");
// Opens a PostgreSQL database through a libpq connection string ("host=... dbname=...").
std::unique_ptr<Database> OpenPostgresDatabase(const std::string& connectionString,
                                               DatabaseAccess access);

// The SQL text with the parameters "$1", "$2", ... written as "?1", "?2", ... (SQLite's numbered
// form), leaving quoted literals and identifiers as they are.
std::string ToNumberedParameters(const std::string& sql);

}  // namespace z5
