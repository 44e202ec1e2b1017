/*
 * Makes and removes the account sets that tests run against. The constructor picks the storage for
 * the kind: a SQLite file on the test machine, a SQLite file in the system temporary folder for
 * ODBC, or a fresh schema on the server named by Z5_TEST_POSTGRES. It records both the connection
 * target and the login properties entry that names it. Unavailable says beforehand, from driver
 * files and environment variables, why a kind cannot be made here. The destructor deletes the
 * temporary file or drops the schema, and Open reaches the set through OpenAccountSet with the
 * recorded entry.
 */
#include "support/account_set.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "components/account_set.h"
#include "platform/text.h"

namespace z5::test {

namespace {

// An empty result means no server is configured; both Unavailable and the constructor test for it.
std::string PostgresServer() {
  const char* conninfo = std::getenv("Z5_TEST_POSTGRES");
  return conninfo ? conninfo : "";
}

// The ODBC connection string of the test server's database, from its libpq connection string
// ("host=127.0.0.1 port=5433 user=postgres dbname=postgres"), with the search path given.
std::string OdbcPostgres(const std::string& conninfo, const std::string& schema) {
  std::string out = "Driver=" + OdbcDriverFile(DatabaseKind::kPostgres);
  const std::pair<const char*, const char*> keys[] = {
      {"host", "Server"}, {"port", "Port"}, {"user", "Username"}, {"dbname", "Database"}};
  for (const std::string& setting : Split(conninfo, ' ')) {
    size_t eq = setting.find('=');
    for (const auto& [libpq, odbc] : keys)
      if (eq != std::string::npos && setting.substr(0, eq) == libpq)
        out += std::string(";") + odbc + "=" + setting.substr(eq + 1);
  }
  return out + ";pqopt={options=-csearch_path=" + schema + "}";
}

}  // namespace

std::vector<TestDatabase> TestDatabases() {
  // The order of this list fixes the order of the parameterised test cases.
  return {DatabaseKind::kSqlite,
          DatabaseKind::kPostgres,
          {DatabaseKind::kSqlite, true},
          {DatabaseKind::kPostgres, true}};
}

std::string OdbcDriverFile(DatabaseKind kind) {
  const char* file = kind == DatabaseKind::kSqlite ? "libsqlite3odbc.so" : "psqlodbcw.so";
  // The first folder that holds the driver file wins. The error_code keeps exists from throwing on
  // an unreadable folder, and "" tells Unavailable that the driver is missing.
  for (const char* folder : {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/",
                             "/usr/lib64/", "/usr/lib/"}) {
    std::error_code ec;
    if (std::filesystem::exists(folder + std::string(file), ec)) return folder + std::string(file);
  }
  return "";
}

std::string TestAccountSet::Unavailable(TestDatabase kind) {
  // The ODBC driver is checked first, so a missing driver is reported even when a server is set.
  // Plain SQLite always passes; PostgreSQL needs Z5_TEST_POSTGRES, and a non-empty
  // Z5_TEST_POSTGRES_UNAVAILABLE supplies the reason.
  if (kind.odbc && OdbcDriverFile(kind.kind).empty())
    return std::string("no ODBC driver for ") + DialectName(kind.kind) +
           " (scripts/install-deps.sh installs it)";
  if (kind.kind == DatabaseKind::kSqlite || !PostgresServer().empty()) return "";
  if (const char* why = std::getenv("Z5_TEST_POSTGRES_UNAVAILABLE"); why && *why)
    return std::string("no PostgreSQL test server: ") + why;
  return "no PostgreSQL test server: Z5_TEST_POSTGRES is not set (run the tests through "
         "scripts/with-postgres.sh, as test.sh does)";
}

TestAccountSet::TestAccountSet(TestDatabase kind, const Machine& machine)
    : kind_(kind), machine_(machine) {
  // The suffix joins the process id, a per-process counter and a random number (for example
  // "4711_3_52819"). This keeps parallel test processes, and several sets in one process, from
  // sharing a file or schema name.
  static std::atomic<int> counter{0};
  std::random_device random;
  const std::string unique = std::to_string(getpid()) + "_" + std::to_string(++counter) + "_" +
                             std::to_string(random() % 1000000);
  if (kind.kind == DatabaseKind::kSqlite && kind.odbc) {
    // Debian's SQLite ODBC driver opens no file whose path holds other than ASCII characters (the
    // test machines' folders do): the file lies in the system's temporary folder.
    odbcFile_ = (std::filesystem::temp_directory_path() / ("z5t_" + unique + ".db")).string();
    OpenSqliteDatabase(odbcFile_, DatabaseAccess::kCreate);
    target_ = "Driver=" + OdbcDriverFile(DatabaseKind::kSqlite) + ";Database=" + odbcFile_;
    // This entry has to be the last one in a properties string, because the ODBC connection string
    // itself contains ';'.
    entry_ = "Database=odbc:" + target_;
    return;
  }
  if (kind.kind == DatabaseKind::kSqlite) {
    // The plain SQLite set always lives at this Windows path on the given machine. Its host folder
    // is created first so that kCreate can make the file.
    target_ = "C:\\ACCT\\TEST.DB";
    std::string host = machine.HostOf(target_);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    OpenSqliteDatabase(host, DatabaseAccess::kCreate);
    entry_ = "Database=sqlite:" + target_;
    return;
  }
  schema_ = "z5t_" + unique;
  // The name is made here of letters, digits and underscores only.
  OpenPostgresDatabase(PostgresServer(), DatabaseAccess::kReadWrite)
      ->Execute("CREATE SCHEMA " + schema_, {});
  // Directly, the libpq string gets the search path as an options setting; through ODBC,
  // OdbcPostgres translates it and adds pqopt.
  if (kind.odbc) {
    target_ = OdbcPostgres(PostgresServer(), schema_);
    entry_ = "Database=odbc:" + target_;
  } else {
    target_ = PostgresServer() + " options=-csearch_path=" + schema_;
    entry_ = "Database=postgresql:" + target_;
  }
}

// Cleanup never throws: removal errors land in ec, and a failing DROP is caught.
TestAccountSet::~TestAccountSet() {
  if (!odbcFile_.empty()) {
    std::error_code ec;
    std::filesystem::remove(odbcFile_, ec);
  }
  if (schema_.empty()) return;
  try {
    OpenPostgresDatabase(PostgresServer(), DatabaseAccess::kReadWrite)
        ->Execute("DROP SCHEMA " + schema_ + " CASCADE", {});
  } catch (...) {
    // The server is going away with its cluster anyway.
  }
}

std::unique_ptr<Database> TestAccountSet::Open() const {
  return OpenAccountSet(entry_, machine_, DatabaseAccess::kReadWrite);
}

std::string TestDatabaseName(const testing::TestParamInfo<TestDatabase>& info) {
  // For example, {kPostgres, true} gives "OdbcPostgreSQL".
  return std::string(info.param.odbc ? "Odbc" : "") +
         (info.param.kind == DatabaseKind::kSqlite ? "SQLite" : "PostgreSQL");
}

void PrintTo(const TestDatabase& kind, std::ostream* out) {
  *out << (kind.odbc ? "ODBC " : "") << DialectName(kind.kind);
}

}  // namespace z5::test
