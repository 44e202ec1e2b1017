// The batch component "Z5MClass.ClassUpdate" on real account sets (SQLite, and PostgreSQL where
// scripts/with-postgres.sh runs a server): one transaction per call, the failing batch named, and
// one history row per call.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "components/batch_history.h"
#include "components/class_update.h"
#include "components/publishing_components.h"
#include "support/account_set.h"
#include "support/fakes.h"
#include "support/run_program.h"

namespace z5::test {
namespace {

class ClassUpdateTest : public ::testing::TestWithParam<TestDatabase> {
 protected:
  void SetUp() override {
    Z5_SKIP_WITHOUT_ACCOUNT_SET(GetParam());
    accountSet = std::make_unique<TestAccountSet>(GetParam(), machine.Get());
    // The callback reads the `user` field each time it is called rather than when it is
    // registered, so a test that clears `user` before calling Update changes the name the
    // component sees.
    AddPublishingComponents(factory, machine.Get(), lang, {nullptr, [this] { return user; }});
    // Each ProgID resolves to itself, so "Z5MClass.ClassUpdate" reaches the built-in class
    // registered above.
    factory.SetLookup([](const std::string& progId) { return progId; });
  }

  // Runs the statements through the component, as the installer does.
  void Update(TextArray statements) {
    // The connection text is "Language=CHS;" followed by the account set's own properties entry.
    std::string connection = "Language=CHS;" + accountSet->PropsEntry();
    factory.CreateAs<IClassUpdate>("Z5MClass.ClassUpdate")->UpdateBatch(connection, statements);
  }

  // Each call opens a fresh connection, so it sees only rows that the component committed.
  std::vector<BatchRun> History() {
    auto db = accountSet->Open();
    return BatchHistory(*db).Runs();
  }

  bool TableExists(const std::string& name) { return accountSet->Open()->TableExists(name); }

  TestMachine machine;
  BaseLanguage lang;
  ComponentFactory factory;
  std::string user = "WANG";
  std::unique_ptr<TestAccountSet> accountSet;
};

TEST_P(ClassUpdateTest, RunsEveryBatchAndRecordsTheRun) {
  // Elements 0 and 2 are blank or whitespace only, so two of the four batches run, which is why
  // batchCount is 2. The literal '中文;GO' holds a semicolon and GO inside quotes, and it is
  // expected back whole.
  const TextArray statements = {
      "",
      "\r\nCREATE TABLE t (n INTEGER, s TEXT);\r\nINSERT INTO t VALUES (1, '中文;GO')",
      " \r\n\t",
      "\r\n-- two statements in one batch\r\nINSERT INTO t VALUES (2, 'b'); INSERT INTO t VALUES "
      "(3, 'c');",
  };
  const DateTime before = DateTime::Now();
  Update(statements);

  auto db = accountSet->Open();
  std::vector<Row> rows = db->Query("SELECT n, s FROM t ORDER BY n");
  // Batch 2 inserts row 1 and batch 4 inserts rows 2 and 3, giving three rows; rows[2] is n = 3
  // with s = 'c'.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][1], Variant("中文;GO"));
  EXPECT_EQ(rows[2][1], Variant("c"));

  std::vector<BatchRun> runs = History();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].succeeded);
  EXPECT_EQ(runs[0].batchCount, 2);  // the blank ones are not run
  EXPECT_EQ(runs[0].userName, "WANG");
  EXPECT_FALSE(runs[0].failedBatch);
  EXPECT_EQ(runs[0].error, "");
  EXPECT_GE(runs[0].durationMs, 0);
  EXPECT_GE(runs[0].startedAt, before);
  EXPECT_LE(runs[0].startedAt, DateTime::Now());
  // The digest an administrator can compute: every element followed by a NUL byte.
  std::string joined;
  // Blank elements are hashed too, so the digest covers the array as passed, not only the batches
  // that ran.
  for (const std::string& s : statements) joined += s + std::string(1, '\0');
  ProgramResult sum = RunProgram("/usr/bin/sha256sum", {"-"}, {}, joined);
  ASSERT_EQ(sum.exitCode, 0) << sum.err;
  // sha256sum prints 64 hex digits followed by a separator and the file name, so only the first 64
  // characters are compared.
  EXPECT_EQ(runs[0].statementsSha256, sum.out.substr(0, 64));
}

TEST_P(ClassUpdateTest, AFailingThirdBatchLeavesNothingOfTheFirstTwo) {
  // A first call that succeeds, so that its table and its history row are committed before the
  // failing call.
  Update({"CREATE TABLE kept (n INTEGER)"});
  try {
    // The third batch's second statement names a table that does not exist. The expectations below
    // require that batches 1 and 2 and the first half of batch 3 are all rolled back together.
    Update({"\r\nCREATE TABLE t (n INTEGER)", "\r\nINSERT INTO kept VALUES (1)",
            "\r\nINSERT INTO t VALUES (2);\r\nINSERT INTO missing VALUES (3)"});
    FAIL() << "the failing batch was not reported";
  } catch (const Z5Error& e) {
    EXPECT_EQ(e.Number(), kDatabaseError);
    EXPECT_EQ(e.Source(), "Z5MClass.ClassUpdate");
    // rfind with start position 0 matches only at offset 0, so this is a prefix test.
    EXPECT_EQ(e.Description().rfind("batch 3: ", 0), 0u) << e.Description();
    // The database's own words about the missing table.
    EXPECT_NE(e.Description().find("missing"), std::string::npos) << e.Description();
  }
  EXPECT_FALSE(TableExists("t"));
  // Table kept still exists from the first call, but the INSERT from the failing call's second
  // batch is gone.
  EXPECT_TRUE(accountSet->Open()->Query("SELECT n FROM kept").empty());

  std::vector<BatchRun> runs = History();
  // One history row per call, the failed one included. Its batchCount is 3 because all three
  // batches were non-blank.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].succeeded);
  EXPECT_FALSE(runs[1].succeeded);
  EXPECT_EQ(runs[1].batchCount, 3);
  EXPECT_EQ(runs[1].failedBatch, 3);
  EXPECT_NE(runs[1].error.find("missing"), std::string::npos) << runs[1].error;
}

TEST_P(ClassUpdateTest, WithoutALoggedInUserTheAccountThatRunsItIsRecorded) {
  // With an empty user the recorded name is expected to be the account of the process's effective
  // user ID.
  user.clear();
  Update({"SELECT 1"});
  const passwd* pw = getpwuid(geteuid());
  ASSERT_NE(pw, nullptr);
  // History opens a new connection on each call, so the two reads below are independent.
  ASSERT_EQ(History().size(), 1u);
  EXPECT_EQ(History()[0].userName, pw->pw_name);
}

INSTANTIATE_TEST_SUITE_P(AccountSets, ClassUpdateTest, ::testing::ValuesIn(TestDatabases()),
                         TestDatabaseName);

}  // namespace
}  // namespace z5::test
