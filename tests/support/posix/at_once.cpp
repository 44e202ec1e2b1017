/*
 * Forks the children behind one shared pipe so they start their body together, then reaps them in
 * fork order and turns each end into a status.
 */
#include "support/at_once.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace z5::test {

std::vector<int> RunAtOnce(int children, const std::function<int(int index)>& body) {
  // The children block on reading the pipe; closing its writing end starts them all.
  int gate[2];
  // Without the pipe nothing is forked, and every child counts as 99.
  if (pipe(gate) != 0) return std::vector<int>(static_cast<size_t>(children), 99);
  std::vector<pid_t> pids;
  for (int i = 0; i < children; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      // Each child closes its own copy of the writing end; otherwise its read would never see end
      // of file. The parent closing both ends then releases every child at once.
      close(gate[1]);
      char c;
      while (read(gate[0], &c, 1) < 0 && errno == EINTR) {
      }
      // _exit keeps the forked copy of the test program from running its destructors and atexit
      // handlers.
      _exit(body(i));
    }
    pids.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);
  std::vector<int> statuses;
  for (pid_t pid : pids) {
    int status = 0;
    // A failed fork (pid < 0), a failed wait, or an end by signal all count as 99.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
      statuses.push_back(99);
    else
      statuses.push_back(WEXITSTATUS(status));
  }
  return statuses;
}

}  // namespace z5::test
