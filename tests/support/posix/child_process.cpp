/*
 * Starts a program with fork and execv, and confirms the exec through a close-on-exec pipe before
 * the constructor returns. Ended checks the child with waitid and WNOWAIT, so EndsWithin and
 * EndSignal can look at its end any number of times. Only the destructor reaps the child, after
 * killing it.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

namespace z5::test {

namespace {

// Looks at the child's end without reaping it.
bool Ended(pid_t pid, siginfo_t& info) {
  info = {};
  // WNOWAIT leaves the child waitable. With WNOHANG and no ended child, si_pid stays 0, which the
  // pid comparison rejects.
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
  // The pipe closes on a successful exec; an errno arrives through it when exec fails.
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(ready[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Only a failed exec reaches this point; its errno goes through the pipe, and the child exits
    // with 127.
    int err = errno;
    (void)!write(ready[1], &err, sizeof err);
    _exit(127);
  }
  close(ready[1]);
  int err = 0;
  ssize_t n;
  do {
    n = read(ready[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(ready[0]);
  // Any bytes read mean exec failed. The child is reaped and pid_ is set to -1 so the destructor
  // leaves it alone; zero bytes mean the pipe closed on a successful exec.
  if (n > 0) {
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    throw std::runtime_error("cannot start " + program + ": errno " + std::to_string(err));
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool ChildProcess::EndsWithin(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  siginfo_t info;
  while (!Ended(pid_, info)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Polls every 5 ms; a zero timeout checks exactly once.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

int ChildProcess::EndSignal() {
  siginfo_t info;
  if (!Ended(pid_, info)) return 0;
  // Only a kill or a core dump reports its signal, so a normal exit gives 0.
  return (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) ? info.si_status : 0;
}

}  // namespace z5::test
