// Account sets for tests: an empty SQLite file on a test machine, or an empty scratch schema on
// the PostgreSQL server that scripts/with-postgres.sh starts and names in Z5_TEST_POSTGRES.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "components/database.h"
#include "platform/machine.h"

namespace z5::test {

class TestAccountSet {
 public:
  // Why an account set of that kind cannot be made here, or "" when it can.
  static std::string Unavailable(DatabaseKind kind);

  // An empty account set: for SQLite the file C:\ACCT\TEST.DB on the machine.
  TestAccountSet(DatabaseKind kind, const Machine& machine);
  ~TestAccountSet();
  TestAccountSet(const TestAccountSet&) = delete;
  TestAccountSet& operator=(const TestAccountSet&) = delete;

  // The entry of a login properties string that names it: "Database=sqlite:C:\ACCT\TEST.DB" or
  // "Database=postgresql:<connection string>".
  const std::string& PropsEntry() const { return entry_; }
  // The PostgreSQL connection string, or the SQLite file's Windows path.
  const std::string& Target() const { return target_; }
  std::unique_ptr<Database> Open() const;

 private:
  DatabaseKind kind_;
  const Machine& machine_;
  std::string target_;
  std::string entry_;
  std::string schema_;
};

// Names the cases of a test parameterised over both kinds: "SQLite", "PostgreSQL".
std::string DatabaseKindName(const testing::TestParamInfo<DatabaseKind>& info);

}  // namespace z5::test

// Skips the test, with the reason, when an account set of that kind cannot be made here.
#define Z5_SKIP_WITHOUT_ACCOUNT_SET(kind)                                              \
  do {                                                                                 \
    if (std::string why = ::z5::test::TestAccountSet::Unavailable(kind); !why.empty()) \
      GTEST_SKIP() << why;                                                             \
  } while (0)
