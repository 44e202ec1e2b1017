// One entry installed by the real z5pavinstall on a demo machine: an existing target replaced or
// kept by the answer to the overwrite question (on a terminal, or from Z5_ANSWER), and an SQL
// script that fails part way, rolled back whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "install_run_e2e.h"
#include "platform/text.h"
#include "support/terminal_run.h"

namespace z5::test {
namespace {

class EntryOutcomeE2E : public InstallRunE2E {
 protected:
  // A list with the one entry E, whose source is in the package folder and whose target is the
  // middleware folder; `keys` completes it.
  std::string OneEntryList(const std::string& keys) const {
    return "[Common]\r\nVersion=QRA_5.0\r\nPackName=DEMOPKG\r\n[Files]\r\nFile 1=E\r\n[E]\r\n"
           "SourcePath=" +
           Machine::ToWindows(dir / "pkg") + "\\\r\nTargetPath=%VXMIDDLEWARE%\r\n" + keys;
  }
  bool HasStep(const std::string& text) const {
    const std::vector<std::string> steps = LogSections().at(0).Steps();
    return std::find(steps.begin(), steps.end(), text) != steps.end();
  }
  std::vector<Row> Query(const std::string& sql) const {
    return OpenAccountSet("Database=sqlite:C:\\Z5\\ACCT\\DEMO.DB", *machine)->Query(sql);
  }
};

TEST_F(EntryOutcomeE2E, TheOverwriteQuestionIsAnsweredOnTheTerminalOrFromZ5Answer) {
  const std::string target = "C:\\Z5\\MIDDLEWARE\\A.DLL";
  struct Case {
    const char* ui;
    const char* answer;  // typed on the terminal, or Z5_ANSWER of a silent run
    bool replaced;
  } cases[] = {
      {"console", "y\r", true},
      {"console", "n\r", false},
      {"silent", "yes", true},
      {"silent", "no", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ui) + " " + c.answer);
    Fresh();
    // No OverWrite: the run asks.
    const std::string list = Package(OneEntryList("SetupType=FILE\r\nSourceName=a.dll\r\n"));
    WriteText(Host(target), "the installed a.dll");
    int exit = -1;
    if (std::string(c.ui) == "console") {
      TerminalRun run = RunOnTerminal(
          BinaryPath("z5pavinstall"), {list},
          {{"Z5_MACHINE", MachineRoot()}, {"Z5_UI", "console"}, {"Z5_ANSWER", ""}},
          {{"确认文件替换", ""}, {"文件 " + target + " 已经存在", ""}, {"]:", c.answer}});
      EXPECT_EQ(run.stepsDone, 3u) << run.output;
      EXPECT_FALSE(run.timedOut);
      exit = run.exitCode;
    } else {
      ProgramResult r = Install({list}, {{"Z5_ANSWER", c.answer}});
      EXPECT_EQ(r.out + r.err, "");
      exit = r.exitCode;
    }
    EXPECT_EQ(exit, c.replaced ? 0 : 1);
    EXPECT_EQ(ReadText(Host(target)), c.replaced ? "content of a.dll" : "the installed a.dll");
    EXPECT_EQ(HasStep("目标文件已存在，用户选择覆盖原文件"), c.replaced);
    EXPECT_EQ(HasStep("目标文件已存在，用户选择不覆盖原文件。复制放弃"), !c.replaced);
  }
}

TEST_F(EntryOutcomeE2E, AnSqlScriptThatFailsInItsThirdBatchChangesNothing) {
  WriteText(dir / "pkg/BAD.SQL",
            "CREATE TABLE e2e_orders (id INTEGER)\r\nGO\r\n"
            "INSERT INTO e2e_orders VALUES (1)\r\nGO\r\n"
            "INSERT INTO e2e_missing VALUES (2)\r\nGO\r\n"
            "INSERT INTO e2e_orders VALUES (3)\r\n");
  const std::string list =
      Package(OneEntryList("SetupType=SQLFILE\r\nSourceName=BAD.SQL\r\nOverWrite=1\r\n"));
  ProgramResult r = Install({list});
  EXPECT_EQ(r.exitCode, 1) << r.err;

  // Copied, run, rolled back whole: the first two batches left nothing.
  const std::string target = "C:\\Z5\\MIDDLEWARE\\BAD.SQL";
  EXPECT_EQ(ReadText(Host(target)), ReadText(dir / "pkg/BAD.SQL"));
  EXPECT_TRUE(Query("SELECT name FROM sqlite_master WHERE name = 'e2e_orders'").empty());
  const std::vector<Row> history =
      Query("SELECT outcome, failed_batch, batch_count FROM z5_batch_history");
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0][0].ToText(), "failed");
  EXPECT_EQ(history[0][1].ToText(), "3");
  EXPECT_EQ(history[0][2].ToText(), "4");

  EXPECT_TRUE(HasStep("安装文件 " + target + " 时出现错误: 完成SQL文件复制但执行失败!"));
  EXPECT_TRUE(HasStep("执行SQL文件 " + target +
                      " 时出现错误: batch 3: C:\\Z5\\ACCT\\DEMO.DB: no such table: e2e_missing"));
}

}  // namespace
}  // namespace z5::test
