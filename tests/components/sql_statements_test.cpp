// Splitting a statement batch into single statements, for both database kinds.
#include "components/sql_statements.h"

#include <gtest/gtest.h>

namespace z5 {
namespace {

using Statements = std::vector<std::string>;

TEST(SqlStatements, SplitsAtSemicolonsOutsideQuotesAndComments) {
  struct Case {
    const char* batch;
    Statements both;
  } cases[] = {
      {"\r\nCREATE TABLE a (x INT);\r\nINSERT INTO a VALUES (1);",
       {"\r\nCREATE TABLE a (x INT)", "\r\nINSERT INTO a VALUES (1)"}},
      {"SELECT 1", {"SELECT 1"}},
      {"SELECT 'a;b', \"c;d\"; SELECT 'it''s;'", {"SELECT 'a;b', \"c;d\"", " SELECT 'it''s;'"}},
      {"SELECT 1 -- one; two\n; SELECT 2", {"SELECT 1 -- one; two\n", " SELECT 2"}},
      {"SELECT /* ; */ 1;", {"SELECT /* ; */ 1"}},
      // Nothing but blanks, semicolons and comments is no statement.
      {" ;; -- only a comment\n/* and another */ ;\r\n", {}},
      {"", {}},
      // An unterminated quote runs to the end: the database names the fault.
      {"SELECT 'open; SELECT 2", {"SELECT 'open; SELECT 2"}},
  };
  for (const Case& c : cases)
    for (DatabaseKind kind : {DatabaseKind::kSqlite, DatabaseKind::kPostgres})
      EXPECT_EQ(SplitSqlStatements(c.batch, kind), c.both) << c.batch;
}

TEST(SqlStatements, KeepsEachDatabasesBodiesWhole) {
  const std::string trigger =
      "CREATE TRIGGER t AFTER INSERT ON a BEGIN\n"
      "  INSERT INTO log VALUES (new.x);\n"
      "  UPDATE c SET n = n + 1;\n"
      "END";
  EXPECT_EQ(SplitSqlStatements(trigger + ";\nSELECT [x;y], `p;q` FROM a;", DatabaseKind::kSqlite),
            (Statements{trigger, "\nSELECT [x;y], `p;q` FROM a"}));

  const std::string function =
      "CREATE FUNCTION f() RETURNS int AS $body$ SELECT 1; SELECT $$;$$ $body$ LANGUAGE sql";
  EXPECT_EQ(SplitSqlStatements(function + "; SELECT $1, a$b; SELECT E'x\\';y'; /* a /* b; */ c; */",
                               DatabaseKind::kPostgres),
            (Statements{function, " SELECT $1, a$b", " SELECT E'x\\';y'"}));

  // SQL Server runs a batch itself: a procedure's body keeps its ";", and a batch of blanks and
  // comments is none.
  const std::string procedure =
      "\r\nCREATE PROCEDURE p AS BEGIN SET NOCOUNT ON; SELECT [a;b] FROM t; END;\r\n";
  EXPECT_EQ(SplitSqlStatements(procedure, DatabaseKind::kSqlServer), Statements{procedure});
  EXPECT_EQ(SplitSqlStatements(" ; /* a /* ; */ b */ -- c\r\n", DatabaseKind::kSqlServer),
            Statements{});
}

}  // namespace
}  // namespace z5
