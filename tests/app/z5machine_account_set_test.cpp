// z5machine account-set create: the account set's tables in a new SQLite file or an existing
// PostgreSQL database, and the refusal of a database that holds tables of others.
#include <gtest/gtest.h>

#include "components/account_set.h"
#include "components/account_set_setup.h"
#include "support/account_set.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace z5::test {
namespace {

const std::vector<std::string> kOurTables = {"z5_batch_history",     "z5_class_metadata",
                                             "z5_console_functions", "z5pav_files",
                                             "z5pav_packages",       "z5pav_packages_pending"};

class Z5MachineAccountSet : public ::testing::TestWithParam<TestDatabase> {
 protected:
  void SetUp() override {
    // ASSERT in SetUp stops the test before its body runs, so no test reaches a machine that
    // `init` failed to make.
    ASSERT_EQ(Z5({"init", dir / "m"}).exitCode, 0);
    machine = Machine::Open(dir / "m");
  }
  // Z5_MACHINE points every run at this fixture's machine folder, never at a machine set in the
  // environment.
  ProgramResult Z5(const std::vector<std::string>& args) {
    return RunProgram(BinaryPath("z5machine"), args, {{"Z5_MACHINE", dir / "m"}});
  }
  TempDir dir;
  std::unique_ptr<Machine> machine;
};

TEST_P(Z5MachineAccountSet, CreatesTheTablesAndRefusesADatabaseOfOthers) {
  Z5_SKIP_WITHOUT_ACCOUNT_SET(GetParam());
  TestAccountSet acct(GetParam(), *machine);
  // PropsEntry has the form "Database=<spec>", and cutting off the prefix leaves only the spec for
  // --database; for example "Database=sqlite:X" gives "sqlite:X".
  const std::string database = acct.PropsEntry().substr(std::string("Database=").size());
  ProgramResult r = Z5({"account-set", "create", "--database", database});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Created: z5pav_packages, z5pav_files, z5_class_metadata"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(TableNames(*acct.Open()), kOurTables);
  // A second create on the same database succeeds and only reports that nothing was missing.
  r = Z5({"account-set", "create", "--database", database});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Every table was there already"), std::string::npos) << r.out;

  // A table of somebody else: refused, and nothing is created; allowed when told.
  acct.Open()->Execute("CREATE TABLE orders (id INTEGER)");
  // One of our tables is dropped beside the foreign one, so the check after the refused run shows
  // that the refusal came before anything was created.
  acct.Open()->Execute("DROP TABLE z5_batch_history");
  r = Z5({"account-set", "create", "--database", database});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("holds tables that are not an account set's (orders)"), std::string::npos)
      << r.err;
  EXPECT_FALSE(acct.Open()->TableExists("z5_batch_history"));
  // With --other-tables only the dropped table is created, and the foreign table is named as left
  // alone.
  r = Z5({"account-set", "create", "--database", database, "--other-tables"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Created: z5_batch_history\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Left as they were (not ours): orders\n"), std::string::npos) << r.out;
}

// There is one instance for each entry of TestDatabases, named by TestDatabaseName;
// Z5_SKIP_WITHOUT_ACCOUNT_SET skips the kinds that cannot be reached.
INSTANTIATE_TEST_SUITE_P(Kinds, Z5MachineAccountSet, ::testing::ValuesIn(TestDatabases()),
                         TestDatabaseName);

// The SQLite account set that the login names is made with its folder.
TEST(Z5MachineAccountSetLogin, MakesTheLoginsNewSqliteFile) {
  TempDir dir;
  auto z5 = [&](const std::vector<std::string>& args) {
    return RunProgram(BinaryPath("z5machine"), args, {{"Z5_MACHINE", dir / "m"}});
  };
  ASSERT_EQ(z5({"init", dir / "m"}).exitCode, 0);
  // The login names its SQLite file by a Windows path, so `account-set create` without --database
  // takes the database from the login and must make the file's folder too.
  ASSERT_EQ(z5({"login", "--user", "WANG", "--props",
                "Database=sqlite:C:\\FIN\\ACCT\\FIN.DB;Z5Version=QRA"})
                .exitCode,
            0);
  ProgramResult r = z5({"account-set", "create"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Account set: C:\\FIN\\ACCT\\FIN.DB\n"), std::string::npos) << r.out;
  auto machine = Machine::Open(dir / "m");
  // The account set is opened through the same props string, which checks that the tables are in
  // the file that the Windows path maps to on this machine.
  EXPECT_EQ(TableNames(*OpenAccountSet("Database=sqlite:C:\\FIN\\ACCT\\FIN.DB", *machine)),
            kOurTables);

  // A login without an account set.
  ASSERT_EQ(z5({"login", "--props", "Language=CHS"}).exitCode, 0);
  // The new login's props hold no Database entry, so there is nothing to create: the run exits 1
  // and prefixes its error with the command.
  r = z5({"account-set", "create"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("z5machine account-set create: "), std::string::npos) << r.err;
}

}  // namespace
}  // namespace z5::test
