// Account sets for tests: an empty SQLite file on a test machine, or an empty scratch schema on
// the PostgreSQL server that scripts/with-postgres.sh starts and names in Z5_TEST_POSTGRES; each
// opened directly or through ODBC (the SQLite and PostgreSQL ODBC drivers, named by their files,
// so that no driver needs registering).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/database.h"
#include "platform/machine.h"

namespace z5::test {

// A kind of test account set: its database, reached directly or through ODBC.
struct TestDatabase {
  TestDatabase(DatabaseKind k, bool throughOdbc = false) : kind(k), odbc(throughOdbc) {}
  DatabaseKind kind;
  bool odbc;
};

// The kinds that the account-set tests run against: SQLite and PostgreSQL, directly and through
// ODBC.
std::vector<TestDatabase> TestDatabases();

// The file of the ODBC driver for SQLite or PostgreSQL on this machine ("" when it is missing).
std::string OdbcDriverFile(DatabaseKind kind);

class TestAccountSet {
 public:
  // Why an account set of that kind cannot be made here, or "" when it can.
  static std::string Unavailable(TestDatabase kind);

  // An empty account set: for SQLite the file C:\ACCT\TEST.DB on the machine.
  TestAccountSet(TestDatabase kind, const Machine& machine);
  ~TestAccountSet();
  TestAccountSet(const TestAccountSet&) = delete;
  TestAccountSet& operator=(const TestAccountSet&) = delete;

  // The entry of a login properties string that names it: "Database=sqlite:C:\ACCT\TEST.DB",
  // "Database=postgresql:<connection string>" or "Database=odbc:<connection string>" (which must
  // be the last entry).
  const std::string& PropsEntry() const { return entry_; }
  // The PostgreSQL or ODBC connection string, or the SQLite file's Windows path.
  const std::string& Target() const { return target_; }
  std::unique_ptr<Database> Open() const;

 private:
  TestDatabase kind_;
  const Machine& machine_;
  std::string target_;
  std::string entry_;
  std::string schema_;
  std::string odbcFile_;  // the SQLite file of an ODBC account set
};

// Names the cases of a test parameterised over the kinds: "SQLite", "PostgreSQL", "OdbcSQLite",
// "OdbcPostgreSQL".
std::string TestDatabaseName(const testing::TestParamInfo<TestDatabase>& info);
void PrintTo(const TestDatabase& kind, std::ostream* out);

}  // namespace z5::test

// Skips the test, with the reason, when an account set of that kind cannot be made here.
#define Z5_SKIP_WITHOUT_ACCOUNT_SET(kind)                                              \
  do {                                                                                 \
    if (std::string why = ::z5::test::TestAccountSet::Unavailable(kind); !why.empty()) \
      GTEST_SKIP() << why;                                                             \
  } while (0)
