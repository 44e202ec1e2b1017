// The console front end on a real pseudo-terminal: the status rewritten in place, questions and
// passwords asked on the terminal.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"

namespace z5 {
namespace {

struct TerminalRun {
  std::string output;  // everything the program wrote to the terminal
  int exitCode = -1;
  bool timedOut = false;
};

// Runs the script helper with the console front end on a new terminal of `columns` columns. Each
// step waits until its text has appeared (after the previous step's) and then types its reply.
TerminalRun RunInTerminal(const std::vector<std::string>& script,
                          const std::vector<std::pair<std::string, std::string>>& steps,
                          unsigned short columns = 100) {
  std::string helper = test::BinaryPath("helpers/ui_script");
  winsize size{};
  size.ws_row = 30;
  size.ws_col = columns;
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    setenv("Z5_UI", "console", 1);
    unsetenv("Z5_ANSWER");
    std::vector<char*> argv{const_cast<char*>(helper.c_str())};
    for (const auto& s : script) argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    execv(helper.c_str(), argv.data());
    _exit(127);
  }
  TerminalRun run;
  if (child < 0) return run;
  size_t step = 0, searchFrom = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      run.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 200) <= 0) continue;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO: the program has ended and closed the terminal
    run.output.append(buf, static_cast<size_t>(n));
    while (step < steps.size()) {
      size_t at = run.output.find(steps[step].first, searchFrom);
      if (at == std::string::npos) break;
      searchFrom = at + steps[step].first.size();
      const std::string& reply = steps[step].second;
      EXPECT_EQ(write(master, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
      ++step;
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  EXPECT_EQ(step, steps.size()) << "steps not reached; output:\n" << run.output;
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
