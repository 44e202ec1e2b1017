#include "support/account_set.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "components/account_set.h"

namespace z5::test {

namespace {

std::string PostgresServer() {
  const char* conninfo = std::getenv("Z5_TEST_POSTGRES");
  return conninfo ? conninfo : "";
}

}  // namespace

std::string TestAccountSet::Unavailable(DatabaseKind kind) {
  if (kind == DatabaseKind::kSqlite || !PostgresServer().empty()) return "";
  if (const char* why = std::getenv("Z5_TEST_POSTGRES_UNAVAILABLE"); why && *why)
    return std::string("no PostgreSQL test server: ") + why;
  return "no PostgreSQL test server: Z5_TEST_POSTGRES is not set (run the tests through "
         "scripts/with-postgres.sh, as test.sh does)";
}

TestAccountSet::TestAccountSet(DatabaseKind kind, const Machine& machine)
    : kind_(kind), machine_(machine) {
  if (kind == DatabaseKind::kSqlite) {
    target_ = "C:\\ACCT\\TEST.DB";
    std::string host = machine.HostOf(target_);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    OpenSqliteDatabase(host, DatabaseAccess::kCreate);
    entry_ = "Database=sqlite:" + target_;
    return;
  }
  static std::atomic<int> counter{0};
  std::random_device random;
  schema_ = "z5t_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + "_" +
            std::to_string(random() % 1000000);
  // The name is made here of letters, digits and underscores only.
  OpenPostgresDatabase(PostgresServer(), DatabaseAccess::kReadWrite)
      ->Execute("CREATE SCHEMA " + schema_, {});
  target_ = PostgresServer() + " options=-csearch_path=" + schema_;
  entry_ = "Database=postgresql:" + target_;
}

TestAccountSet::~TestAccountSet() {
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

std::string DatabaseKindName(const testing::TestParamInfo<DatabaseKind>& info) {
  return info.param == DatabaseKind::kSqlite ? "SQLite" : "PostgreSQL";
}

}  // namespace z5::test
