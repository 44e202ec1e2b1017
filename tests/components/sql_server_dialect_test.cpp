// The statements that the account set's components send to a Microsoft SQL Server database. No
// SQL Server runs on the test machines: these tests hold the statement texts to the dialect's
// rules, through a database that records what it is asked and answers from a list.
#include <gtest/gtest.h>

#include <deque>

#include "components/account_set_setup.h"
#include "components/batch_history.h"
#include "components/package_records.h"
#include "components/publishing_store.h"

namespace z5 {
namespace {

// Claims to be SQL Server and records each statement. Query returns the queued answers front
// first, or no rows once they run out; Execute returns the queued counts, or 1.
class RecordingDatabase : public Database {
 public:
  DatabaseKind Kind() const override { return DatabaseKind::kSqlServer; }
  const std::string& Name() const override { return name_; }
  int64_t Execute(const std::string& sql, const std::vector<Variant>& params) override {
    Record(sql, params);
    if (changed.empty()) return 1;
    int64_t n = changed.front();
    changed.pop_front();
    return n;
  }
  std::vector<Row> Query(const std::string& sql, const std::vector<Variant>& params) override {
    Record(sql, params);
    if (answers.empty()) return {};
    std::vector<Row> rows = answers.front();
    answers.pop_front();
    return rows;
  }
  void Begin() override {}
  void Commit() override {}
  void Rollback() override {}
  // Because no table ever exists, each store's constructor passes all its DDL to CreateTables,
  // which collects it in created.
  bool TableExists(const std::string&) override { return false; }
  void CreateTables(const std::vector<std::string>& statements) override {
    for (const std::string& sql : statements) created.push_back(sql);
  }

  std::vector<std::string> created;
  std::vector<std::string> statements;
  std::deque<std::vector<Row>> answers;
  std::deque<int64_t> changed;  // what Execute says it changed (else 1 row)

 private:
  // Every "$n" of a statement must have its value, as the real back ends demand.
  void Record(const std::string& sql, const std::vector<Variant>& params) {
    int most = 0;
    // The highest $n must equal the number of parameters. For example, "WHERE name = $1 ... $2 ...
    // $1" needs exactly two values, and a statement without placeholders needs none.
    for (int n : ToPositionalParameters(sql).parameters) most = std::max(most, n);
    EXPECT_EQ(most, static_cast<int>(params.size())) << sql;
    statements.push_back(sql);
  }
  std::string name_ = "test database";
};

// What no statement for SQL Server may hold: the other dialects' words and our placeholders.
void ExpectSqlServerOnly(const std::vector<std::string>& statements) {
  // find is case-sensitive. The leading space in " TEXT" keeps NTEXT from matching, and "{"
  // catches a placeholder that was never replaced.
  for (const std::string& sql : statements)
    for (const char* word : {"IF NOT EXISTS", "ON CONFLICT", "RETURNING", "excluded.", "length(",
                             " TEXT", "BLOB", "BYTEA", "TIMESTAMP", "AUTOINCREMENT", "{"})
      EXPECT_EQ(sql.find(word), std::string::npos) << word << " in " << sql;
}

TEST(SqlServerDialect, TheAccountSetTablesAreCreatedInSqlServersTypes) {
  RecordingDatabase db;
  PackageRecords records(db);
  PublishingStore publishing(db);
  BatchHistory history(db);
  // Building the three stores must create every account-set table, and nothing else.
  ASSERT_EQ(db.created.size(), AccountSetTables().size());
  ExpectSqlServerOnly(db.created);
  EXPECT_EQ(db.created[0],
            "IF OBJECT_ID(N'z5pav_packages', N'U') IS NULL CREATE TABLE z5pav_packages ( id INT "
            "IDENTITY(1,1) PRIMARY KEY, name NVARCHAR(400) NOT NULL UNIQUE, version NVARCHAR(MAX) "
            "NOT NULL, saved_at DATETIME2(0) NOT NULL)");
  EXPECT_EQ(db.created[1],
            "IF OBJECT_ID(N'z5pav_files', N'U') IS NULL CREATE TABLE z5pav_files ( package_id "
            "INTEGER NOT NULL REFERENCES z5pav_packages (id), file_name NVARCHAR(400) NOT NULL, "
            "target_path NVARCHAR(MAX) NOT NULL, setup_type NVARCHAR(MAX) NOT NULL, "
            "com_package_name NVARCHAR(MAX) NOT NULL, content VARBINARY(MAX), recorded_at "
            "DATETIME2(0) NOT NULL, PRIMARY KEY (package_id, file_name))");
  // Each table's guarded CREATE must appear exactly once.
  for (const std::string& table : AccountSetTables()) {
    const std::string head =
        "IF OBJECT_ID(N'" + table + "', N'U') IS NULL CREATE TABLE " + table + " (";
    EXPECT_EQ(std::count_if(db.created.begin(), db.created.end(),
                            [&](const std::string& s) { return s.rfind(head, 0) == 0; }),
              1)
        << table;
  }
  // An index, for tables to come.
  EXPECT_EQ(DdlFor(DatabaseKind::kSqlServer,
                   "CREATE UNIQUE INDEX IF NOT EXISTS ix_a ON a (b {key}, c {bytes})"),
            "IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'ix_a' AND object_id = "
            "OBJECT_ID(N'a')) CREATE UNIQUE INDEX ix_a ON a (b NVARCHAR(400), c VARBINARY(MAX))");
}

TEST(SqlServerDialect, RecordsAreWrittenWithoutTheOtherDialectsWords) {
  RecordingDatabase db;
  PackageRecords records(db);
  // Clearing the statements makes the indexes below count from the first SavePackage.
  db.statements.clear();
  const DateTime at{2026, 12, 13, 2, 30, 0};
  // Each answer is one row holding a single id value, the one that SavePackage must return.
  db.answers = {{{Variant(int32_t{7})}}};
  EXPECT_EQ(records.SavePackage("财务包", "1.0", at), 7);
  db.answers = {{{Variant(int32_t{7})}}};
  // The guarded INSERT reports 0 rows, so this save takes the UPDATE path, which is statement 4.
  db.changed = {0};  // the name is there: updated
  EXPECT_EQ(records.SavePackage("财务包", "1.1", at), 7);
  db.answers = {{{Variant(int32_t{1})}}};
  records.SaveFile({7, "A.DLL", "%VXMIDDLEWARE%\\BIN\\", "COM", "Z5Pack", Bytes{1, 2}, at});
  records.Files(7);
  ExpectSqlServerOnly(db.statements);
  // The NOT EXISTS insert under UPDLOCK, HOLDLOCK replaces ON CONFLICT. $1 appears twice, yet
  // three parameters satisfy Record.
  EXPECT_EQ(db.statements.at(0),
            "INSERT INTO z5pav_packages (name, version, saved_at) SELECT $1, $2, $3 WHERE NOT "
            "EXISTS (SELECT 1 FROM z5pav_packages WITH (UPDLOCK, HOLDLOCK) WHERE name = $1)");
  EXPECT_EQ(db.statements.at(2), "INSERT INTO z5pav_packages_pending (package_id) VALUES ($1)");
  EXPECT_EQ(db.statements.at(4),
            "UPDATE z5pav_packages SET version = $2, saved_at = $3 WHERE name = $1");
  // File records are upserted with one MERGE under HOLDLOCK, keyed on package_id and file_name.
  EXPECT_EQ(db.statements.at(7),
            "MERGE INTO z5pav_files WITH (HOLDLOCK) AS old USING (SELECT $1 AS package_id, $2 AS "
            "file_name, $3 AS target_path, $4 AS setup_type, $5 AS com_package_name, $6 AS "
            "content, $7 AS recorded_at) AS new ON old.package_id = new.package_id AND "
            "old.file_name = new.file_name WHEN MATCHED THEN UPDATE SET target_path = "
            "new.target_path, setup_type = new.setup_type, com_package_name = "
            "new.com_package_name, content = new.content, recorded_at = new.recorded_at WHEN NOT "
            "MATCHED THEN INSERT (package_id, file_name, target_path, setup_type, "
            "com_package_name, content, recorded_at) VALUES (new.package_id, new.file_name, "
            "new.target_path, new.setup_type, new.com_package_name, new.content, "
            "new.recorded_at);");
  // Files() measures content with DATALENGTH, not length().
  EXPECT_NE(db.statements.back().find("DATALENGTH(content)"), std::string::npos);
}

TEST(SqlServerDialect, PublishedRowsAndBatchRunsAreSqlServers) {
  RecordingDatabase db;
  PublishingStore publishing(db);
  BatchHistory history(db);
  // One metadata row, one function row and one failed run, each written before the reads below.
  publishing.PublishMetadata({"C1", "客户", 3, "{}", "WANG", ""}, DateTime{});
  publishing.PublishFunction({"F1", "Caption", "cmd", "", 1, "f.xml", "WANG", ""}, DateTime{});
  BatchRun run;
  run.failedBatch = 2;
  history.Record(run);
  publishing.Metadata();
  history.Runs();
  ExpectSqlServerOnly(db.statements);
  // Exactly two statements start with MERGE INTO z5_, as many as the two Publish calls above.
  EXPECT_EQ(std::count_if(db.statements.begin(), db.statements.end(),
                          [](const std::string& s) { return s.rfind("MERGE INTO z5_", 0) == 0; }),
            2);
}

}  // namespace
}  // namespace z5
