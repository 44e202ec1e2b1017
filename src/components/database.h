// A connection to a relational database: the layer under the account set and the component
// stores. One interface with three back ends: SQLite, PostgreSQL and ODBC (whose driver reports
// the dialect: SQLite, PostgreSQL or Microsoft SQL Server). Every statement is prepared and its
// values are bound as parameters, never pasted into the SQL text. Statements are written once for
// every back end with the parameters "$1", "$2", ...; where the dialects differ, the helpers below
// spell a statement for the dialect.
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

// The SQL dialect of a database (for an ODBC connection, the one its driver reports).
enum class DatabaseKind { kSqlite, kPostgres, kSqlServer };

// The dialect's name as messages and test names give it: "SQLite", "PostgreSQL",
// "Microsoft SQL Server".
const char* DialectName(DatabaseKind kind);

// A CREATE TABLE or CREATE INDEX statement, written "CREATE TABLE IF NOT EXISTS name (...)" or
// "CREATE INDEX IF NOT EXISTS name ON table (...)", for the dialect: the column types that the
// dialects spell differently are written "{identity}" (an integer primary key that the database
// assigns and never gives twice), "{bytes}" (binary data), "{timestamp}" (a local date and time to
// the second), "{text}" (text of any length) and "{key}" (a text that is part of a key or unique:
// SQL Server indexes no text of unlimited length, so there it holds 400 characters at most). SQL
// Server knows no "IF NOT EXISTS" there: its statement asks the catalog first.
std::string DdlFor(DatabaseKind kind, std::string_view ddl);

// An insert that replaces the row of the same key: "INSERT ... ON CONFLICT ... DO UPDATE" on
// SQLite and PostgreSQL, "MERGE ... WITH (HOLDLOCK)" on SQL Server. The values bind to "$1", "$2",
// ... in the order of `columns`; `keys` are the first columns of `columns`, the key that the
// table's primary key or unique constraint makes.
std::string UpsertSql(DatabaseKind kind, std::string_view table,
                      const std::vector<std::string>& columns, size_t keys);

// The length in bytes of a binary column (or NULL): length(...) or DATALENGTH(...).
std::string ByteLengthSql(DatabaseKind kind, std::string_view column);

// The query that finds a table by its name ("$1") in the schemas that unqualified names reach.
const char* TableExistsSql(DatabaseKind kind);
// The query that lists every table of the database's own in that schema by name, sorted (the
// database's own bookkeeping tables left out).
const char* TableListSql(DatabaseKind kind);
// The statement that, run first in a transaction, makes other processes that create tables wait
// for it to end; "" for SQLite, whose writers' transaction (BEGIN IMMEDIATE) does that itself.
const char* CreateTablesLockSql(DatabaseKind kind);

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
// Opens a database through ODBC with a connection string ("Driver={...};Server=...;..."); the
// driver must report SQLite, PostgreSQL or Microsoft SQL Server. kCreate is kReadWrite here: the
// database must exist (a SQLite driver is told not to create a missing file).
std::unique_ptr<Database> OpenOdbcDatabase(const std::string& connectionString,
                                           DatabaseAccess access);

// A column's integer as every back end gives it: a 32-bit integer when it fits, else a double.
Variant IntegerValue(int64_t n);

// The SQL text with the parameters "$1", "$2", ... written as "?1", "?2", ... (SQLite's numbered
// form), leaving quoted literals and identifiers as they are.
std::string ToNumberedParameters(const std::string& sql);

// The SQL text with the parameters "$1", "$2", ... written as ODBC's positional "?", and for
// each "?" the number of the value that it takes (a value used twice is bound twice), leaving
// quoted literals and identifiers as they are.
struct PositionalSql {
  std::string sql;
  std::vector<int> parameters;
};
PositionalSql ToPositionalParameters(const std::string& sql);

}  // namespace z5
