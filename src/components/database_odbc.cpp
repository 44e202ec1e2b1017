// The ODBC back end of the database layer: a connection through the system's driver manager
// (unixODBC on Linux, odbc32 on Windows) that uses the wide-character calls only, so that text
// crosses as UTF-16 (SQLWCHAR is 16 bits on both systems) whatever the machine's code page. The
// dialect of the SQL is the one the driver reports: SQLite, PostgreSQL or Microsoft SQL Server.
// Statements are prepared once per connection; "$1", "$2", ... become ODBC's positional "?".
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include "components/database.h"
#include "platform/odbc_text_locale.h"
#include "platform/text.h"
#include "platform/unicode_text.h"

namespace z5 {

namespace {

static_assert(sizeof(SQLWCHAR) == 2, "ODBC's wide text is UTF-16");

using WideText = std::vector<SQLWCHAR>;  // ends with a 0

WideText Wide(const std::string& utf8) {
  std::string bytes;
  Utf8ToUtf16Le(utf8, bytes);
  WideText out(bytes.size() / 2 + 1, 0);
  for (size_t i = 0; i + 1 < out.size(); ++i)
    out[i] = static_cast<SQLWCHAR>(static_cast<uint8_t>(bytes[2 * i]) |
                                   static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  return out;
}

std::string Narrow(const SQLWCHAR* text, size_t length) {
  std::string bytes(length * 2, '\0');
  for (size_t i = 0; i < length; ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  std::string utf8;
  Utf16LeToUtf8(bytes, utf8);
  return utf8;
}

// "SQLSTATE 42S02: <the driver's message>", for every record that the call left.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::string out;
  for (SQLSMALLINT i = 1;; ++i) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR message[2048];
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, message,
                                  static_cast<SQLSMALLINT>(std::size(message)), &length);
    if (!SQL_SUCCEEDED(rc)) break;
    size_t chars = std::min<size_t>(std::max<SQLSMALLINT>(length, 0), std::size(message) - 1);
    out += (out.empty() ? "" : "; ") + std::string("SQLSTATE ") + Narrow(state, 5) + ": " +
           TrimBlanks(ReplaceAll(Narrow(message, chars), "\n", " "));
  }
  return out.empty() ? "the ODBC driver failed without saying why" : out;
}

std::string InfoText(SQLHDBC dbc, SQLUSMALLINT what) {
  SQLWCHAR buffer[512] = {};
  SQLSMALLINT bytes = 0;
  if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, what, buffer, sizeof buffer, &bytes))) return "";
  size_t chars = std::min<size_t>(std::max<SQLSMALLINT>(bytes, 0) / 2, std::size(buffer) - 1);
  return Narrow(buffer, chars);
}

// The dialect of a driver's SQL_DBMS_NAME ("SQLite", "PostgreSQL", "Microsoft SQL Server").
bool DialectOf(const std::string& dbms, DatabaseKind& kind) {
  for (DatabaseKind k : {DatabaseKind::kSqlite, DatabaseKind::kPostgres, DatabaseKind::kSqlServer})
    if (EqualsNoCase(dbms, DialectName(k))) {
      kind = k;
      return true;
    }
  return false;
}

// The values of one execution, kept alive until it ran: ODBC reads them at SQLExecute.
struct BoundValue {
  WideText text;
  SQLINTEGER integer = 0;
  double number = 0;
  SQLLEN indicator = 0;
};

// Texts longer than this are bound as long texts (SQL Server's longest NVARCHAR(n)).
constexpr size_t kLongest = 4000;

class OdbcDatabase : public Database {
 public:
  OdbcDatabase(SQLHENV env, SQLHDBC dbc, DatabaseKind kind, std::string name, bool readOnly)
      : env_(env), dbc_(dbc), kind_(kind), name_(std::move(name)), readOnly_(readOnly) {}

  ~OdbcDatabase() override {
    for (auto& [sql, p] : prepared_) SQLFreeHandle(SQL_HANDLE_STMT, p.stmt);
    if (inTransaction_ && kind_ != DatabaseKind::kSqlite)
      SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }

  DatabaseKind Kind() const override { return kind_; }
  const std::string& Name() const override { return name_; }

  int64_t Execute(const std::string& sql, const std::vector<Variant>& params) override {
    return Run(sql, params, nullptr);
  }

  std::vector<Row> Query(const std::string& sql, const std::vector<Variant>& params) override {
    std::vector<Row> rows;
    Run(sql, params, &rows);
    return rows;
  }

  // SQLite's writers' lock is taken at the start of the transaction, as the SQLite back end does,
  // with SQLite's own statements: an ODBC transaction of the SQLite driver begins deferred, and
  // two deferred writers can each hold what the other needs. The other dialects use ODBC's
  // transactions: auto-commit off until SQLEndTran.
  void Begin() override {
    if (inTransaction_) Fail("a transaction is already open");
    if (kind_ == DatabaseKind::kSqlite)
      Execute(readOnly_ ? "BEGIN" : "BEGIN IMMEDIATE", {});
    else
      SetAutoCommit(false);
    inTransaction_ = true;
  }
  void Commit() override { End(true); }
  void Rollback() override { End(false); }

  bool TableExists(const std::string& table) override {
    return !Query(TableExistsSql(kind_), {table}).empty();
  }

  void CreateTables(const std::vector<std::string>& statements) override {
    Transaction tx(*this);
    if (const char* lock = CreateTablesLockSql(kind_); *lock) Execute(lock, {});
    for (const auto& sql : statements) Execute(sql, {});
    tx.Commit();
  }

  void Setup(bool readOnly) {
    if (kind_ == DatabaseKind::kSqlite) {
      Execute("PRAGMA foreign_keys = ON", {});
      if (readOnly) Execute("PRAGMA query_only = ON", {});
    } else if (kind_ == DatabaseKind::kPostgres && readOnly) {
      Execute("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY", {});
    }
  }

 private:
  struct Prepared {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    std::vector<int> parameters;  // for each "?", the number of its value
    int values = 0;               // how many values the statement takes
  };

  void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle) const {
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA) return;
    Fail(Diagnostics(type, handle));
  }

  void SetAutoCommit(bool on) {
    Check(SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT,
                             reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(
                                 on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                             SQL_IS_UINTEGER),
          SQL_HANDLE_DBC, dbc_);
  }

  void End(bool commit) {
    OdbcTextLocale utf8;
    if (!inTransaction_) Fail("no transaction is open");
    inTransaction_ = false;
    if (kind_ == DatabaseKind::kSqlite) {
      Execute(commit ? "COMMIT" : "ROLLBACK", {});
      return;
    }
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK);
    std::string why = SQL_SUCCEEDED(rc) ? "" : Diagnostics(SQL_HANDLE_DBC, dbc_);
    SetAutoCommit(true);
    if (!why.empty()) Fail(why);
  }

  Prepared& Prepare(const std::string& sql) {
    if (auto it = prepared_.find(sql); it != prepared_.end()) return it->second;
    Prepared p;
    PositionalSql positional = ToPositionalParameters(sql);
    p.parameters = std::move(positional.parameters);
    for (int n : p.parameters) p.values = std::max(p.values, n);
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &p.stmt), SQL_HANDLE_DBC, dbc_);
    WideText wide = Wide(positional.sql);
    SQLRETURN rc = SQLPrepareW(p.stmt, wide.data(), static_cast<SQLINTEGER>(wide.size() - 1));
    if (!SQL_SUCCEEDED(rc)) {
      std::string why = Diagnostics(SQL_HANDLE_STMT, p.stmt);
      SQLFreeHandle(SQL_HANDLE_STMT, p.stmt);
      Fail(why);
    }
    return prepared_.emplace(sql, std::move(p)).first->second;
  }

  void Bind(SQLHSTMT stmt, SQLUSMALLINT position, int number, const Variant& v, BoundValue& b) {
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN size = 1;
    SQLPOINTER data = &b.integer;
    SQLLEN capacity = 0;
    if (v.IsEmpty() || v.IsNull()) {
      // SQL Server converts no text into binary implicitly, but binary into every other column
      // type that may be NULL; the other dialects take a NULL text for any column.
      if (kind_ == DatabaseKind::kSqlServer) {
        cType = SQL_C_BINARY;
        sqlType = SQL_VARBINARY;
      }
      b.indicator = SQL_NULL_DATA;
    } else if (v.Holds<bool>() || v.Holds<int16_t>() || v.Holds<int32_t>()) {
      b.integer = v.Holds<bool>() ? (v.Get<bool>() ? 1 : 0) : v.ToLong();
      cType = SQL_C_SLONG;
      sqlType = SQL_INTEGER;
      size = 10;
    } else if (v.Holds<double>()) {
      b.number = v.Get<double>();
      data = &b.number;
      cType = SQL_C_DOUBLE;
      sqlType = SQL_DOUBLE;
      size = 15;
    } else if (v.Holds<Bytes>()) {
      const Bytes& bytes = v.Get<Bytes>();
      if (bytes.size() > static_cast<size_t>(std::numeric_limits<SQLINTEGER>::max()))
        Fail("a value of " + std::to_string(bytes.size()) + " bytes is too large");
      if (!bytes.empty()) data = const_cast<uint8_t*>(bytes.data());
      cType = SQL_C_BINARY;
      sqlType = bytes.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
      size = std::max<SQLULEN>(bytes.size(), 1);
      b.indicator = capacity = static_cast<SQLLEN>(bytes.size());
    } else if (v.IsText() || v.Holds<DateTime>()) {
      b.text = Wide(v.ToText());
      data = b.text.data();
      size_t chars = b.text.size() - 1;
      sqlType = chars > kLongest ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
      size = std::max<SQLULEN>(chars, 1);
      b.indicator = static_cast<SQLLEN>(chars * sizeof(SQLWCHAR));
      capacity = b.indicator + static_cast<SQLLEN>(sizeof(SQLWCHAR));
    } else {
      throw Z5Error(errnum::kTypeMismatch, "Database",
                    "Type mismatch: parameter $" + std::to_string(number) +
                        " is neither a plain value nor a byte array");
    }
    Check(SQLBindParameter(stmt, position, SQL_PARAM_INPUT, cType, sqlType, size, 0, data, capacity,
                           &b.indicator),
          SQL_HANDLE_STMT, stmt);
  }

  // Runs the statement and returns the number of rows that it changed; the rows of its first
  // result go to `rows`. The later results of a batch are read too: their errors are the batch's.
  int64_t Run(const std::string& sql, const std::vector<Variant>& params, std::vector<Row>* rows) {
    OdbcTextLocale utf8;
    Prepared& p = Prepare(sql);
    if (p.values != static_cast<int>(params.size()))
      Fail("the statement takes " + std::to_string(p.values) + " values, " +
           std::to_string(params.size()) + " given: " + sql);
    SQLHSTMT stmt = p.stmt;
    struct ResetOnExit {
      SQLHSTMT s;
      ~ResetOnExit() {
        SQLFreeStmt(s, SQL_CLOSE);
        SQLFreeStmt(s, SQL_RESET_PARAMS);
      }
    } reset{stmt};
    std::vector<BoundValue> bound(p.parameters.size());
    for (size_t i = 0; i < p.parameters.size(); ++i)
      Bind(stmt, static_cast<SQLUSMALLINT>(i + 1), p.parameters[i], params[p.parameters[i] - 1],
           bound[i]);
    SQLRETURN rc = SQLExecute(stmt);
    Check(rc, SQL_HANDLE_STMT, stmt);
    // SQL_NO_DATA is a first statement that changed nothing; a batch's later statements still
    // have their results (and errors) to read.
    SQLLEN changed = 0;
    if (rc == SQL_NO_DATA || !SQL_SUCCEEDED(SQLRowCount(stmt, &changed)) || changed < 0)
      changed = 0;
    bool first = true;
    for (;;) {
      SQLSMALLINT columns = 0;
      Check(SQLNumResultCols(stmt, &columns), SQL_HANDLE_STMT, stmt);
      if (columns > 0) ReadRows(stmt, columns, first ? rows : nullptr);
      if (columns > 0) first = false;
      rc = SQLMoreResults(stmt);
      if (rc == SQL_NO_DATA) break;
      Check(rc, SQL_HANDLE_STMT, stmt);
    }
    return changed;
  }

  void ReadRows(SQLHSTMT stmt, SQLSMALLINT columns, std::vector<Row>* rows) {
    std::vector<SQLSMALLINT> types(columns);
    for (SQLSMALLINT c = 0; c < columns; ++c) {
      // The name is not needed, but PostgreSQL's driver fails without room for it.
      SQLWCHAR name[128];
      SQLSMALLINT nameLength = 0;
      SQLULEN size = 0;
      SQLSMALLINT digits = 0, nullable = 0;
      Check(SQLDescribeColW(stmt, static_cast<SQLUSMALLINT>(c + 1), name,
                            static_cast<SQLSMALLINT>(std::size(name)), &nameLength, &types[c],
                            &size, &digits, &nullable),
            SQL_HANDLE_STMT, stmt);
    }
    for (;;) {
      SQLRETURN rc = SQLFetch(stmt);
      if (rc == SQL_NO_DATA) return;
      Check(rc, SQL_HANDLE_STMT, stmt);
      if (!rows) continue;
      Row row;
      for (SQLSMALLINT c = 0; c < columns; ++c)
        row.push_back(ColumnValue(stmt, static_cast<SQLUSMALLINT>(c + 1), types[c]));
      rows->push_back(std::move(row));
    }
  }

  // A column as the other back ends give it: Null, 32-bit integers (larger ones as doubles),
  // doubles, Booleans, byte arrays, or texts (dates and times in their text form).
  Variant ColumnValue(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT type) {
    SQLLEN indicator = 0;
    switch (type) {
      case SQL_BIT: {
        unsigned char bit = 0;
        Check(SQLGetData(stmt, col, SQL_C_BIT, &bit, sizeof bit, &indicator), SQL_HANDLE_STMT,
              stmt);
        if (indicator == SQL_NULL_DATA) return Null();
        return bit != 0;
      }
      case SQL_TINYINT:
      case SQL_SMALLINT:
      case SQL_INTEGER:
      case SQL_BIGINT: {
        SQLBIGINT n = 0;
        Check(SQLGetData(stmt, col, SQL_C_SBIGINT, &n, sizeof n, &indicator), SQL_HANDLE_STMT,
              stmt);
        if (indicator == SQL_NULL_DATA) return Null();
        return IntegerValue(n);
      }
      case SQL_REAL:
      case SQL_FLOAT:
      case SQL_DOUBLE:
      case SQL_NUMERIC:
      case SQL_DECIMAL: {
        double d = 0;
        Check(SQLGetData(stmt, col, SQL_C_DOUBLE, &d, sizeof d, &indicator), SQL_HANDLE_STMT, stmt);
        if (indicator == SQL_NULL_DATA) return Null();
        return d;
      }
      case SQL_BINARY:
      case SQL_VARBINARY:
      case SQL_LONGVARBINARY: {
        Bytes bytes;
        if (!ReadPieces(stmt, col, SQL_C_BINARY, 0, bytes)) return Null();
        return bytes;
      }
      default: {
        Bytes utf16;
        if (!ReadPieces(stmt, col, SQL_C_WCHAR, sizeof(SQLWCHAR), utf16)) return Null();
        std::string text;
        Utf16LeToUtf8(std::string_view(reinterpret_cast<const char*>(utf16.data()), utf16.size()),
                      text);
        return text;
      }
    }
  }

  // Reads a column of any length in pieces into `out` (text as UTF-16LE without its closing 0,
  // which each piece ends with: `terminator` bytes). False for NULL.
  bool ReadPieces(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT cType, size_t terminator,
                  Bytes& out) {
    static_assert(sizeof(SQLWCHAR) == 2);
    std::vector<SQLWCHAR> buffer(16384);
    const size_t capacity = buffer.size() * sizeof(SQLWCHAR);
    for (;;) {
      SQLLEN indicator = 0;
      SQLRETURN rc =
          SQLGetData(stmt, col, cType, buffer.data(), static_cast<SQLLEN>(capacity), &indicator);
      if (rc == SQL_NO_DATA) return true;
      Check(rc, SQL_HANDLE_STMT, stmt);
      if (indicator == SQL_NULL_DATA) return false;
      bool last =
          indicator != SQL_NO_TOTAL && static_cast<size_t>(indicator) + terminator <= capacity;
      size_t got = last ? static_cast<size_t>(indicator) : capacity - terminator;
      const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.data());
      // UTF-16 text is cut between code units only.
      if (!last && terminator) got -= got % sizeof(SQLWCHAR);
      out.insert(out.end(), bytes, bytes + got);
      if (last) return true;
    }
  }

  SQLHENV env_;
  SQLHDBC dbc_;
  DatabaseKind kind_;
  std::string name_;
  bool readOnly_;
  bool inTransaction_ = false;
  std::map<std::string, Prepared> prepared_;
};

}  // namespace

std::unique_ptr<Database> OpenOdbcDatabase(const std::string& connectionString,
                                           DatabaseAccess access) {
  // The connection string is never repeated in a message: it may hold a password.
  auto fail = [](const std::string& why) -> std::unique_ptr<Database> {
    throw Z5Error(kDatabaseError, "Database", "ODBC: " + why);
  };
  OdbcTextLocale utf8;
  SQLHENV env = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
    return fail("the driver manager cannot be set up");
  SQLHDBC dbc = SQL_NULL_HDBC;
  auto cleanUp = [&] {
    if (dbc) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
  };
  if (!SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                   reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
      !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
    std::string why = Diagnostics(SQL_HANDLE_ENV, env);
    cleanUp();
    return fail(why);
  }
  SQLSetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10),
                     SQL_IS_UINTEGER);
  if (access == DatabaseAccess::kReadOnly)
    SQLSetConnectAttrW(dbc, SQL_ATTR_ACCESS_MODE,
                       reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(SQL_MODE_READ_ONLY)),
                       SQL_IS_UINTEGER);
  WideText wide = Wide(connectionString);
  SQLSMALLINT outLength = 0;
  if (!SQL_SUCCEEDED(SQLDriverConnectW(dbc, nullptr, wide.data(),
                                       static_cast<SQLSMALLINT>(wide.size() - 1), nullptr, 0,
                                       &outLength, SQL_DRIVER_NOPROMPT))) {
    std::string why = Diagnostics(SQL_HANDLE_DBC, dbc);
    cleanUp();
    return fail(why);
  }
  std::string dbms = InfoText(dbc, SQL_DBMS_NAME);
  DatabaseKind kind = DatabaseKind::kSqlite;
  if (!DialectOf(dbms, kind)) {
    SQLDisconnect(dbc);
    cleanUp();
    return fail("the driver's database is \"" + dbms +
                "\"; an account set is a SQLite, PostgreSQL or Microsoft SQL Server database");
  }
  std::string database = InfoText(dbc, SQL_DATABASE_NAME);
  std::string server = InfoText(dbc, SQL_SERVER_NAME);
  std::string name = std::string(DialectName(kind)) + " database " + database;
  if (!server.empty() && server != database) name += " on " + server;
  name += " through ODBC";
  auto db =
      std::make_unique<OdbcDatabase>(env, dbc, kind, name, access == DatabaseAccess::kReadOnly);
  db->Setup(access == DatabaseAccess::kReadOnly);
  return db;
}

}  // namespace z5
