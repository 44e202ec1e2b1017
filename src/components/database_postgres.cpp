// The PostgreSQL back end of the database layer, through libpq. Statements are prepared once per
// connection and run with their values as parameters: texts in text form, byte arrays in binary
// form. Server notices ("already exists, skipping") are not printed.
#include <libpq-fe.h>

#include <limits>
#include <map>

#include "components/database.h"
#include "platform/text.h"

namespace z5 {

namespace {

// Type identifiers of the server's built-in types (pg_type.oid), as fixed by the server.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;

// Lets a Result own its PGresult, so PQclear frees it on every path out of the scope that holds
// it, including when Check reports a failure.
struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Holds one libpq connection, which the destructor closes, and a cache of the statements prepared
// on it. Execute and Query both go through Run, which prepares a statement on first use and passes
// the values by position.
class PostgresDatabase : public Database {
 public:
  PostgresDatabase(PGconn* conn, std::string name) : conn_(conn), name_(std::move(name)) {}
  ~PostgresDatabase() override { PQfinish(conn_); }

  DatabaseKind Kind() const override { return DatabaseKind::kPostgres; }
  const std::string& Name() const override { return name_; }

  // PQcmdTuples gives the affected-row count as text, such as "3" after an UPDATE of three rows.
  // It gives an empty string for commands that report no count, so those return 0.
  int64_t Execute(const std::string& sql, const std::vector<Variant>& params) override {
    Result r = Run(sql, params);
    const char* changed = PQcmdTuples(r.get());
    return changed && *changed ? std::stoll(changed) : 0;
  }

  // Every cell arrives in text form and is converted by ColumnValue. A statement without result
  // rows gives an empty vector.
  std::vector<Row> Query(const std::string& sql, const std::vector<Variant>& params) override {
    Result r = Run(sql, params);
    std::vector<Row> rows;
    int columns = PQnfields(r.get());
    for (int i = 0; i < PQntuples(r.get()); ++i) {
      Row row;
      for (int c = 0; c < columns; ++c) row.push_back(ColumnValue(r.get(), i, c));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  // Transaction control goes through PQexec, outside the prepared cache. The open transaction is
  // kept by the server session, not tracked in this object.
  void Begin() override { Command("BEGIN"); }
  void Commit() override { Command("COMMIT"); }
  void Rollback() override { Command("ROLLBACK"); }

  bool TableExists(const std::string& table) override {
    return !Query(TableExistsSql(DatabaseKind::kPostgres), {table}).empty();
  }

  void CreateTables(const std::vector<std::string>& statements) override {
    Transaction tx(*this);
    // The dialect's lock statement runs as the first step of the transaction, before any table
    // statement.
    Query(CreateTablesLockSql(DatabaseKind::kPostgres), {});
    for (const auto& sql : statements) Execute(sql, {});
    tx.Commit();
  }

  // A fixed command without values (transaction control, session settings).
  void Command(const char* sql) {
    Result r(PQexec(conn_, sql));
    Check(r.get());
  }

 private:
  // The name is the statement's name on the server. The count of values is the one the server
  // reports, not one parsed from the SQL.
  struct Prepared {
    std::string name;
    int parameters = 0;
  };

  const Prepared& Prepare(const std::string& sql) {
    if (auto it = prepared_.find(sql); it != prepared_.end()) return it->second;
    // Names are numbered from the cache size, so a connection's first statement is z5_1 and its
    // second z5_2. The shown code never removes cache entries, so each name is used once.
    Prepared p{"z5_" + std::to_string(prepared_.size() + 1), 0};
    // Passing no parameter types lets the server infer the type of each $n from the statement.
    Result made(PQprepare(conn_, p.name.c_str(), sql.c_str(), 0, nullptr));
    Check(made.get());
    // The description gives the number of $n placeholders as the server's own parse counts them.
    Result described(PQdescribePrepared(conn_, p.name.c_str()));
    Check(described.get());
    p.parameters = PQnparams(described.get());
    // Only a statement that was both prepared and described is cached, under the caller's SQL
    // text.
    return prepared_.emplace(sql, p).first->second;
  }

  Result Run(const std::string& sql, const std::vector<Variant>& params) {
    const Prepared& p = Prepare(sql);
    if (p.parameters != static_cast<int>(params.size()))
      Fail("the statement takes " + std::to_string(p.parameters) + " values, " +
           std::to_string(params.size()) + " given: " + sql);
    // The four arrays are parallel, one entry per parameter, as PQexecPrepared takes them. A NULL
    // or empty Variant keeps a null value pointer, which libpq sends as SQL NULL. `texts` keeps
    // each string alive until the call, because `values` points into it.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    std::vector<int> lengths(params.size(), 0);
    std::vector<int> formats(params.size(), 0);
    for (size_t i = 0; i < params.size(); ++i) {
      const Variant& v = params[i];
      if (v.IsEmpty() || v.IsNull()) continue;
      if (v.Holds<Bytes>()) {
        const Bytes& b = v.Get<Bytes>();
        if (b.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
          Fail("a value of " + std::to_string(b.size()) + " bytes is too large");
        // An empty byte array still needs a non-null pointer, or libpq would send NULL. The static
        // byte gives it one, with a length of 0.
        static const char kNoBytes = 0;
        values[i] = b.empty() ? &kNoBytes : reinterpret_cast<const char*>(b.data());
        lengths[i] = static_cast<int>(b.size());
        // Format 1 sends the bytes in binary form, so libpq reads `lengths[i]` and needs no
        // escaping. Text values keep format 0 and are read up to their terminating zero.
        formats[i] = 1;
        continue;
      }
      // Booleans go as the text "1" or "0", which PostgreSQL's boolean input accepts.
      if (v.Holds<bool>())
        texts[i] = v.Get<bool>() ? "1" : "0";
      else if (v.IsNumeric() || v.IsText() || v.Holds<DateTime>())
        texts[i] = v.Holds<double>() ? DoubleText(v.Get<double>()) : v.ToText();
      else
        throw Z5Error(errnum::kTypeMismatch, "Database",
                      "Type mismatch: parameter $" + std::to_string(i + 1) +
                          " is neither a plain value nor a byte array");
      values[i] = texts[i].c_str();
    }
    // The final 0 asks for every result column in text form, which ColumnValue parses.
    Result r(PQexecPrepared(conn_, p.name.c_str(), static_cast<int>(params.size()), values.data(),
                            lengths.data(), formats.data(), 0));
    Check(r.get());
    return r;
  }

  // Seventeen significant digits make the text read back as the same double. For example, 0.1 is
  // written as 0.10000000000000001.
  static std::string DoubleText(double d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
  }

  // A null result, which libpq gives only when it could not build one, counts as a fatal error.
  // When the result carries no message, the connection's message is used instead, with newlines
  // turned into spaces.
  void Check(PGresult* r) const {
    ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    std::string message = r ? PQresultErrorMessage(r) : "";
    if (message.empty()) message = PQerrorMessage(conn_);
    Fail(TrimBlanks(ReplaceAll(message, "\n", " ")));
  }

  // Parses one cell according to its column's type OID. Any type not listed here, such as text or
  // a date, comes back as the raw string with its exact length.
  static Variant ColumnValue(PGresult* r, int row, int col) {
    if (PQgetisnull(r, row, col)) return Null();
    const char* text = PQgetvalue(r, row, col);
    switch (PQftype(r, col)) {
      case kBoolOid:
        // In text form, booleans arrive as "t" or "f".
        return text[0] == 't';
      case kInt2Oid:
      case kInt4Oid:
      case kInt8Oid:
      case kOidOid: {
        // Parsed through 64 bits, so int8 and oid values fit before IntegerValue receives them.
        long long n = std::stoll(text);
        return IntegerValue(n);
      }
      case kFloat4Oid:
      case kFloat8Oid:
      case kNumericOid:
        // Numeric values are converted to the nearest double.
        return std::stod(text);
      case kByteaOid: {
        size_t size = 0;
        // A bytea arrives escaped, for example as \x0102 in hex form. PQunescapeBytea returns raw
        // bytes that must be released with PQfreemem, so they are copied into Bytes first.
        unsigned char* data = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        if (!data) throw Z5Error(kDatabaseError, "Database", "out of memory");
        Bytes bytes(data, data + size);
        PQfreemem(data);
        return bytes;
      }
      default:
        return std::string(text, PQgetlength(r, row, col));
    }
  }

  PGconn* conn_;
  std::string name_;
  // Keyed by the caller's SQL text. The cache size also numbers each new statement name.
  std::map<std::string, Prepared> prepared_;
};

}  // namespace

std::unique_ptr<Database> OpenPostgresDatabase(const std::string& connectionString,
                                               DatabaseAccess access) {
  // The connection string is expanded last, so that its own settings win over these defaults.
  const char* keywords[] = {"connect_timeout", "client_encoding", "fallback_application_name",
                            "dbname", nullptr};
  const char* values[] = {"10", "UTF8", "z5pavinstall", connectionString.c_str(), nullptr};
  // The final argument 1 makes libpq read the dbname value as a full connection string or URI, not
  // as a plain database name.
  PGconn* conn = PQconnectdbParams(keywords, values, 1);
  // PQconnectdbParams returns null only when it cannot allocate the connection object.
  if (!conn) throw Z5Error(kDatabaseError, "Database", "PostgreSQL: out of memory");
  if (PQstatus(conn) != CONNECTION_OK) {
    std::string why = TrimBlanks(ReplaceAll(PQerrorMessage(conn), "\n", " "));
    // The message is copied before PQfinish, which frees the memory that PQerrorMessage points
    // into.
    PQfinish(conn);
    throw Z5Error(kDatabaseError, "Database", "PostgreSQL: " + why);
  }
  // The empty processor drops server notices, which libpq would otherwise write to stderr.
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);
  // PQhost and PQport can return null, so each becomes an empty string. For example, the result
  // can read "PostgreSQL database mydb on dbhost:5432".
  std::string host = PQhost(conn) ? PQhost(conn) : "";
  std::string name = std::string("PostgreSQL database ") + PQdb(conn) + " on " + host + ":" +
                     (PQport(conn) ? PQport(conn) : "");
  auto database = std::make_unique<PostgresDatabase>(conn, name);
  // Set once for the session, so every transaction later begun on this connection is read-only.
  if (access == DatabaseAccess::kReadOnly)
    database->Command("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
  return database;
}

}  // namespace z5
