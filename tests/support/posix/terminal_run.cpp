/*
 * Runs a program on its own pseudo-terminal and plays a scripted dialogue with it: the parent
 * polls the master side, appends all output, and writes each step's reply once that step's text
 * shows up after the previous match. Arguments and environment are built before forkpty so the
 * child only calls execve. Reading ends on end of file or error, or at the deadline, which kills
 * the child; its status is then reaped.
 */
#include "support/terminal_run.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

namespace z5::test {

TerminalRun RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env,
                          const std::vector<std::pair<std::string, std::string>>& steps,
                          int seconds, unsigned short columns) {
  // Everything is prepared before the fork, so the child only executes.
  std::vector<std::string> envTexts;
  // Values from env come first; every name in env, empty or not, is then left out of the inherited
  // list, so an empty value unsets it.
  for (const auto& [name, value] : env)
    if (!value.empty()) envTexts.push_back(name + "=" + value);
  for (char** e = environ; *e; ++e) {
    std::string text = *e;
    // An entry with no '=' makes find return npos, so the whole text is looked up as the name.
    if (!env.count(text.substr(0, text.find('=')))) envTexts.push_back(text);
  }
  // The pointers stay valid through execve because envTexts, args and program all outlive the
  // fork.
  std::vector<char*> argv{const_cast<char*>(program.c_str())}, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  for (const auto& e : envTexts) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  winsize size{};
  size.ws_row = 30;
  size.ws_col = columns;
  int master = -1;
  TerminalRun run;
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (child < 0) return run;
  size_t searchFrom = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      run.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    pollfd fd{master, POLLIN, 0};
    // The 200 ms timeout lets the deadline be checked even while the program prints nothing.
    if (poll(&fd, 1, 200) <= 0) continue;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO: the program has ended and closed the terminal
    run.output.append(buf, static_cast<size_t>(n));
    while (run.stepsDone < steps.size()) {
      const auto& [text, reply] = steps[run.stepsDone];
      // Searching from the end of the previous match means a prompt that appears twice satisfies
      // two steps only after it has really been printed twice.
      size_t at = run.output.find(text, searchFrom);
      if (at == std::string::npos) break;
      searchFrom = at + text.size();
      if (write(master, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size())) break;
      ++run.stepsDone;
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  // A child killed by a signal, including at the deadline, gives -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace z5::test
