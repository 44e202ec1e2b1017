// The database layer under the account set, on every back end (SQLite and PostgreSQL, directly
// and through ODBC): values in and out, parameters, transactions, read-only connections and
// errors.
#include <gtest/gtest.h>

#include <filesystem>

#include "components/account_set.h"
#include "platform/text.h"
#include "support/account_set.h"
#include "support/fakes.h"

namespace z5::test {
namespace {

// Each instance runs against one back end. Column s is UNIQUE so that the transaction test can
// provoke a constraint failure, and the binary column's type is given as a `{bytes}` placeholder
// passed to DdlFor with the back end's kind.
class DatabaseTest : public ::testing::TestWithParam<TestDatabase> {
 protected:
  void SetUp() override {
    Z5_SKIP_WITHOUT_ACCOUNT_SET(GetParam());
    accountSet = std::make_unique<TestAccountSet>(GetParam(), machine.Get());
    db = accountSet->Open();
    db->CreateTables({DdlFor(GetParam().kind,
                             "CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, n INTEGER, "
                             "d DOUBLE PRECISION, s TEXT UNIQUE, b {bytes})")});
  }

  // Reads the single count cell; at() throws if the query returned no row.
  int64_t Count() { return db->Query("SELECT count(*) FROM t", {}).at(0).at(0).ToLong(); }

  TestMachine machine;
  std::unique_ptr<TestAccountSet> accountSet;
  std::unique_ptr<Database> db;
};

TEST_P(DatabaseTest, ValuesComeBackAsTheyWereBound) {
  Bytes binary;
  // 256 bytes running from 255 down to 0, so every byte value appears, NUL included.
  for (int i = 255; i >= 0; --i) binary.push_back(static_cast<uint8_t>(i));
  struct Case {
    // The first case's text holds quotes, a "$1" and double quotes, which must be stored as plain
    // text. The third case binds NULLs and an empty Variant.
    Variant n, d, s, b;
  } cases[] = {
      {int32_t{-5}, 2.5, "账套 'quoted' $1 \"x\"", binary},
      {int16_t{7}, -1e-300, "", Bytes()},
      {Null(), Variant(), Null(), Null()},
  };
  int id = 0;
  for (const Case& c : cases) {
    ++id;
    EXPECT_EQ(db->Execute("INSERT INTO t (id, n, d, s, b) VALUES ($1, $2, $3, $4, $5)",
                          {id, c.n, c.d, c.s, c.b}),
              1);
    Row r = db->Query("SELECT n, d, s, b FROM t WHERE id = $1", {id}).at(0);
    // 32-bit and 16-bit integers are expected back as the same long value, and an empty Variant in
    // d comes back as NULL.
    EXPECT_EQ(r[0], c.n.IsNull() ? Variant(Null()) : Variant(c.n.ToLong())) << id;
    EXPECT_EQ(r[1], c.d.IsEmpty() ? Variant(Null()) : c.d) << id;
    EXPECT_EQ(r[2], c.s) << id;
    // The same holds for a NULL byte array, which comes back as NULL.
    EXPECT_EQ(r[3], c.b) << id;  // an empty byte array stays empty, it does not become NULL
  }
  // Numbers beyond 32 bits come back as doubles; dates as their text.
  Row big = db->Query("SELECT 3000000000 * 2", {}).at(0);
  EXPECT_EQ(big[0], Variant(6e9));
  // A DateTime bound into the text column reads back as "YYYY-MM-DD hh:mm:ss".
  db->Execute("UPDATE t SET s = $1 WHERE id = 3", {DateTime{2026, 12, 12, 14, 5, 9}});
  EXPECT_EQ(db->Query("SELECT s FROM t WHERE id = 3", {}).at(0).at(0),
            Variant("2026-12-12 14:05:09"));
}

// The first SELECT returns no rows (WHERE 1 = 0), so the row comes from the second. There, '$2
// ''$1''' is a quoted literal in which '' is one quote, giving "$2 '$1'", while the unquoted $2
// binds "b".
TEST_P(DatabaseTest, ParameterMarksInsideQuotesAreText) {
  Row r = db->Query(
                "SELECT '$1', CAST($1 AS TEXT), \"s\" FROM t WHERE 1 = 0 UNION ALL "
                "SELECT '$2 ''$1''', CAST($2 AS TEXT), 'z'",
                {"a", "b"})
              .at(0);
  EXPECT_EQ(r[0], Variant("$2 '$1'"));
  EXPECT_EQ(r[1], Variant("b"));
}

TEST_P(DatabaseTest, ATransactionThatIsNotCommittedLeavesNothing) {
  try {
    // The second INSERT throws, so tx is destroyed without Commit. The count of 0 afterwards means
    // that destruction rolled back the first row as well.
    Transaction tx(*db);
    db->Execute("INSERT INTO t (id, s) VALUES (1, 'a')", {});
    db->Execute("INSERT INTO t (id, s) VALUES (2, 'a')", {});  // violates UNIQUE
    tx.Commit();
    FAIL() << "the second row was taken";
  } catch (const Z5Error& e) {
    EXPECT_EQ(e.Number(), kDatabaseError);
    // The error is expected to name the database and mention "unique" in any case. Over ODBC it
    // must also carry a SQLSTATE.
    EXPECT_NE(e.Description().find(db->Name()), std::string::npos) << e.Description();
    EXPECT_NE(LCase(e.Description()).find("unique"), std::string::npos) << e.Description();
    if (GetParam().odbc) {
      EXPECT_NE(e.Description().find("SQLSTATE "), std::string::npos) << e.Description();
    }
  }
  EXPECT_EQ(Count(), 0);
  {
    // After the rollback, the same id and text insert cleanly once committed.
    Transaction tx(*db);
    db->Execute("INSERT INTO t (id, s) VALUES (1, 'a')", {});
    tx.Commit();
  }
  EXPECT_EQ(Count(), 1);
}

TEST_P(DatabaseTest, StatementsAreCheckedBeforeTheyRun) {
  // In order: a parameter with no value, one value too many, an array as a parameter value, and an
  // unknown table. None of them may leave a row behind.
  EXPECT_THROW(db->Execute("INSERT INTO t (id) VALUES ($1)", {}), Z5Error);
  EXPECT_THROW(db->Execute("INSERT INTO t (id) VALUES ($1)", {1, 2}), Z5Error);
  EXPECT_THROW(db->Execute("INSERT INTO t (s) VALUES ($1)", {TextArray{"a"}}), Z5Error);
  EXPECT_THROW(db->Execute("INSERT INTO nowhere VALUES (1)", {}), Z5Error);
  EXPECT_EQ(Count(), 0);
  EXPECT_TRUE(db->TableExists("t"));
  EXPECT_FALSE(db->TableExists("nowhere"));
}

TEST_P(DatabaseTest, AReadOnlyConnectionRefusesWrites) {
  db->Execute("INSERT INTO t (id, s) VALUES (1, 'a')", {});
  // A second connection, opened read-only on the same properties, sees the row written without a
  // Transaction but refuses the DELETE.
  auto reader = OpenAccountSet(accountSet->PropsEntry(), machine.Get(), DatabaseAccess::kReadOnly);
  EXPECT_EQ(reader->Query("SELECT s FROM t", {}).at(0).at(0), Variant("a"));
  EXPECT_THROW(reader->Execute("DELETE FROM t", {}), Z5Error);
  EXPECT_EQ(Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(AccountSets, DatabaseTest, ::testing::ValuesIn(TestDatabases()),
                         TestDatabaseName);

// The Database key is matched regardless of case and surrounding spaces, and so is the kind before
// the colon. For ODBC the target is everything after "odbc:", including later semicolons;
// "xDatabase" is a different key.
TEST(AccountSetTest, TheDatabaseEntryNamesTheAccountSet) {
  struct Case {
    const char* props;
    AccountSetKind kind;
    const char* target;
  } cases[] = {
      {"Database=sqlite:C:\\Z5\\ACCT\\DEMO.DB;Language=CHS", AccountSetKind::kSqlite,
       "C:\\Z5\\ACCT\\DEMO.DB"},
      {"Language=chs; database = PostgreSQL:host=db port=5433 dbname=Z5;",
       AccountSetKind::kPostgres, "host=db port=5433 dbname=Z5"},
      // An ODBC connection string takes the rest of the properties, its own "Database" included.
      {"Language=CHS;Database=odbc:Driver={ODBC Driver 18 for SQL Server};Server=db;"
       "Database=z5;Trusted_Connection=yes",
       AccountSetKind::kOdbc,
       "Driver={ODBC Driver 18 for SQL Server};Server=db;Database=z5;Trusted_Connection=yes"},
      {"xDatabase=sqlite:C:\\A.DB; Database = ODBC: DSN=z5 ", AccountSetKind::kOdbc, "DSN=z5"},
  };
  for (const Case& c : cases) {
    AccountSetLocation l = ParseAccountSet(c.props);
    EXPECT_EQ(l.kind, c.kind) << c.props;
    EXPECT_EQ(l.target, c.target) << c.props;
  }
  // Refused forms: no Database key, a key with a prefix, an empty target, an unknown kind, no kind
  // at all, and an ODBC string that is empty before the semicolon.
  for (const char* bad : {"Language=CHS", "OldDatabase=sqlite:C:\\A.DB", "Database=sqlite:",
                          "Database=mysql:x", "Database=C:\\A.DB", "Database=odbc:;Language=CHS"})
    EXPECT_THROW(ParseAccountSet(bad), Z5Error) << bad;
}

TEST(AccountSetTest, ASqliteAccountSetIsOnlyCreatedWhenAsked) {
  TestMachine machine;
  const std::string props = "Database=sqlite:C:\\ACCT\\NEW.DB";
  std::filesystem::create_directories(machine.Host("C:\\") + "/ACCT");
  // Without kCreate, a missing SQLite file is an error, and the host file must not be created as a
  // side effect.
  try {
    OpenAccountSet(props, machine.Get());
    FAIL() << "a missing account set was opened";
  } catch (const Z5Error& e) {
    EXPECT_EQ(e.Description(), "C:\\ACCT\\NEW.DB: the database file does not exist");
  }
  EXPECT_FALSE(HostExists(machine.Host("C:\\ACCT\\NEW.DB")));
  // With kCreate the same call creates the file.
  OpenAccountSet(props, machine.Get(), DatabaseAccess::kCreate);
  EXPECT_TRUE(HostExists(machine.Host("C:\\ACCT\\NEW.DB")));
  EXPECT_THROW(OpenAccountSet("Database=sqlite:Q:\\X.DB", machine.Get()), Z5Error);
  // A file holding plain text is refused as a database.
  WriteText(machine.Host("C:\\ACCT") + "/JUNK.DB", "this is no database file, just text....");
  EXPECT_THROW(OpenAccountSet("Database=sqlite:C:\\ACCT\\JUNK.DB", machine.Get()), Z5Error);
}

// A connection that fails says why with the driver manager's SQLSTATE, and never repeats the
// connection string, which may hold a password.
TEST(OdbcTest, AFailedConnectionSaysWhyWithoutTheConnectionString) {
  try {
    // The driver path does not exist and the string carries a PWD value, which must not reach the
    // description.
    OpenOdbcDatabase("Driver=/nonexistent/libnodriver.so;UID=z5;PWD=s3cret",
                     DatabaseAccess::kReadWrite);
    FAIL() << "a connection without a driver was made";
  } catch (const Z5Error& e) {
    EXPECT_EQ(e.Number(), kDatabaseError);
    EXPECT_TRUE(StartsWith(e.Description(), "ODBC: SQLSTATE ")) << e.Description();
    EXPECT_EQ(e.Description().find("s3cret"), std::string::npos) << e.Description();
  }
}

}  // namespace
}  // namespace z5::test
