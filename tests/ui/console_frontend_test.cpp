// The console front end on a real pseudo-terminal: the status rewritten in place, questions and
// passwords asked on the terminal.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"
#include "support/terminal_run.h"

namespace z5 {
namespace {

using test::TerminalRun;

// Runs the script helper with the console front end on a new terminal of `columns` columns. Each
// step waits until its text has appeared (after the previous step's) and then types its reply.
TerminalRun RunInTerminal(const std::vector<std::string>& script,
                          const std::vector<std::pair<std::string, std::string>>& steps,
                          unsigned short columns = 100) {
  TerminalRun run = test::RunOnTerminal(test::BinaryPath("helpers/ui_script"), script,
                                        {{"Z5_UI", "console"}, {"Z5_ANSWER", ""}}, steps,
                                        /*seconds=*/20, columns);
  EXPECT_EQ(run.stepsDone, steps.size()) << "steps not reached; output:\n" << run.output;
  return run;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ConsoleTerminal, RewritesTheStatusInPlaceAndAsksTheQuestion) {
  const std::string prompt = "是(Y) / 否(N) [是(Y)]: ";
  TerminalRun run =
      RunInTerminal({"progress", "Z/5 PAV 安装程序", "status", "正在准备安装...", "count", "1", "3",
                     "status", "正在安装 A.DLL ", "ask", "36", "目标文件已存在，是否替换？",
                     "count", "2", "3", "status", "安装完毕", "hide"},
                    {{prompt, "x\n"}, {prompt, "n\n"}});
  ASSERT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitCode, 0);
  const std::string& out = run.output;
  // One line, rewritten: each status replaces the previous one without a line break.
  EXPECT_NE(
      out.find("Z/5 PAV 安装程序\r\n\r\x1b[K正在准备安装...\r\x1b[K[1/3] 正在准备安装...\r\x1b[K"
               "[1/3] 正在安装 A.DLL "),
      std::string::npos)
      << out;
  // The question clears the status line, is asked again after an answer it does not know, and
  // the status comes back after it.
  EXPECT_NE(out.find("\r\x1b[K[?] Vorante提示\r\n目标文件已存在，是否替换？\r\n" + prompt),
            std::string::npos)
      << out;
  EXPECT_EQ(Count(out, prompt), 2u);
  EXPECT_NE(out.find("answer=7"), std::string::npos);
  EXPECT_NE(out.find("\r\x1b[K[2/3] 安装完毕\r\n"), std::string::npos) << out;
}

TEST(ConsoleTerminal, EnterTakesTheDefaultButton) {
  TerminalRun run = RunInTerminal({"ask", "291", "q"},  // Yes/No/Cancel, second button default
                                  {{"[否(N)]: ", "\n"}});
  EXPECT_NE(run.output.find("answer=7"), std::string::npos) << run.output;
  run = RunInTerminal({"ask", "2", "q"}, {{"[中止(A)]: ", "i\n"}});
  EXPECT_NE(run.output.find("answer=5"), std::string::npos) << run.output;
}

TEST(ConsoleTerminal, CutsTheStatusToTheTerminalWidth) {
  TerminalRun run = RunInTerminal({"count", "1", "3", "status", "正在安装 A.DLL "}, {}, 20);
  // 19 columns: the count (6), four wide characters (8), and five of " A.DLL ".
  EXPECT_NE(run.output.find("\r\x1b[K[1/3] 正在安装 A.DL\r\n"), std::string::npos) << run.output;
}

TEST(ConsoleTerminal, AsksForAPasswordWithoutEcho) {
  TerminalRun run = RunInTerminal({"password", "密码:"}, {{"密码: ", "s3cret\n"}});
  EXPECT_NE(run.output.find("password=s3cret"), std::string::npos) << run.output;
  EXPECT_EQ(Count(run.output, "s3cret"), 1u) << run.output;  // only the helper's own line
}

TEST(ConsoleTerminal, AnEndedTerminalGetsTheUnattendedAnswer) {
  TerminalRun run = RunInTerminal({"ask", "4", "q"}, {{"[是(Y)]: ", "\x04"}});  // Ctrl-D
  EXPECT_NE(run.output.find("answer=7"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace z5
