// A real child process started from a program file, for tests that act on running processes. The
// constructor returns once the program runs (its executable is in place); the child is ended and
// reaped when the object goes out of scope.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace z5::test {

class ChildProcess {
 public:
  // Throws std::runtime_error when the program cannot be started.
  explicit ChildProcess(const std::string& program, const std::vector<std::string>& args = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // True when the child has ended within `timeout`. An ended child is not reaped, so its id stays
  // taken (the system lists it as ended) until the object goes out of scope.
  bool EndsWithin(std::chrono::milliseconds timeout);
  bool Running() { return !EndsWithin(std::chrono::milliseconds(0)); }
  // The signal that ended the child; 0 while it runs or when it exited by itself. Windows has no
  // signals: a child that ended with another code than 0 counts as killed (9).
  int EndSignal();

 private:
  pid_t pid_ = -1;
  void* process_ = nullptr;  // the process handle, where the system gives one (Windows)
};

}  // namespace z5::test
