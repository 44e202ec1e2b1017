#include "deploy/sql_batches.h"

#include <gtest/gtest.h>

namespace z5 {
namespace {

using Batches = std::vector<std::string>;

TEST(SqlBatches, SplitsAtGoLines) {
  struct Case {
    std::string script;
    Batches expected;
  };
  const std::vector<Case> cases = {
      {"CREATE TABLE a(x int)\r\nGO\r\nINSERT INTO a VALUES(1)\r\n",
       {"\r\nCREATE TABLE a(x int)", "\r\nINSERT INTO a VALUES(1)"}},
      // A closing GO leaves an empty last element; two GO lines in a row an empty one between.
      {"A\nGO\n", {"\r\nA", ""}},
      {"A\nGO\nGO\nB\n", {"\r\nA", "", "\r\nB"}},
      // No GO at all: one element with the whole script.
      {"A\nB", {"\r\nA\r\nB"}},
      // GO in any case with blanks around it separates; GO 5 or GO; does not.
      {"A\n  go  \nB\nGO 5\nGO;\n", {"\r\nA", "\r\nB\r\nGO 5\r\nGO;"}},
      // A line of spaces after the last GO is a batch of its own (every batch begins with a line
      // break, so it is not blank); the batch component skips it.
      {"A\nGO\n   \n", {"\r\nA", "\r\n   "}},
      // Lone CR line ends are line ends too.
      {"A\rGO\rB", {"\r\nA", "\r\nB"}},
      {"", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitSqlBatches(c.script), c.expected) << c.script;
}

}  // namespace
}  // namespace z5
