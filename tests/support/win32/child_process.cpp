// Windows: a child started with CreateProcessW; its handle keeps its id taken until the object
// goes out of scope.
#include "support/child_process.h"

#include <stdexcept>

#include "platform/win32/wide_text.h"
#include "support/win32/command_line.h"

namespace z5::test {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
  std::wstring line = CommandLine(program, args);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(Widen(program).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info))
    throw std::runtime_error("cannot start " + program + ": error " +
                             std::to_string(GetLastError()));
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  pid_ = static_cast<pid_t>(info.dwProcessId);
}

ChildProcess::~ChildProcess() {
  if (!process_) return;
  TerminateProcess(process_, 1);
  WaitForSingleObject(process_, INFINITE);
  CloseHandle(process_);
}

bool ChildProcess::EndsWithin(std::chrono::milliseconds timeout) {
  return WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

int ChildProcess::EndSignal() {
  DWORD code = 0;
  if (!EndsWithin(std::chrono::milliseconds(0)) || !GetExitCodeProcess(process_, &code)) return 0;
  // Windows has no signals: a child that another process ended has the code it was given.
  return code == 0 ? 0 : 9;
}

}  // namespace z5::test
