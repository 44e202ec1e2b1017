// Windows: the program is started with CreateProcessW, its standard handles on pipes that threads
// of this process drain, and an environment block of this process's variables with the changes.
#include "support/run_program.h"

#include <map>
#include <stdexcept>
#include <thread>

#include "platform/text.h"
#include "platform/win32/wide_text.h"
#include "support/win32/command_line.h"

namespace z5::test {

namespace {

// This process's environment with `changes` (an empty value removes the variable), as the block
// of "NAME=value" texts that CreateProcessW takes. Names match without regard to case.
std::wstring EnvironmentBlock(const std::map<std::string, std::string>& changes) {
  std::map<std::string, std::pair<std::string, std::string>> vars;  // by upper-case name
  if (wchar_t* strings = GetEnvironmentStringsW()) {
    for (const wchar_t* p = strings; *p; p += wcslen(p) + 1) {
      std::string entry = Narrow(p);
      // Entries such as "=C:=C:\\" name the current folder of a drive; their name starts at 1.
      size_t eq = entry.find('=', 1);
      if (eq == std::string::npos) continue;
      vars[UCase(entry.substr(0, eq))] = {entry.substr(0, eq), entry.substr(eq + 1)};
    }
    FreeEnvironmentStringsW(strings);
  }
  for (const auto& [name, value] : changes) {
    if (value.empty())
      vars.erase(UCase(name));
    else
      vars[UCase(name)] = {name, value};
  }
  std::wstring block;
  for (const auto& [key, entry] : vars) {
    block += Widen(entry.first + "=" + entry.second);
    block += L'\0';
  }
  block += L'\0';
  return block;
}

// A pipe whose one end the child inherits.
struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  explicit Pipe(bool childReads) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&read, &write, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
    SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
  }
  ~Pipe() {
    Close(read);
    Close(write);
  }
  static void Close(HANDLE& h) {
    if (h) CloseHandle(h);
    h = nullptr;
  }
};

void Drain(HANDLE from, std::string& into) {
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(from, buf, sizeof buf, &n, nullptr) && n > 0) into.append(buf, n);
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, const std::string& input) {
  Pipe in(true), out(false), err(false);
  std::wstring line = CommandLine(program, args);
  std::wstring block = EnvironmentBlock(env);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read;
  startup.hStdOutput = out.write;
  startup.hStdError = err.write;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(Widen(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                      CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &startup, &info))
    throw std::runtime_error("cannot start " + program + ": error " +
                             std::to_string(GetLastError()));
  CloseHandle(info.hThread);
  // Only the child holds its ends now, so the reads end when it does.
  Pipe::Close(in.read);
  Pipe::Close(out.write);
  Pipe::Close(err.write);
  ProgramResult result;
  std::thread outReader(Drain, out.read, std::ref(result.out));
  std::thread errReader(Drain, err.read, std::ref(result.err));
  for (size_t written = 0; written < input.size();) {
    DWORD n = 0;
    if (!WriteFile(in.write, input.data() + written, static_cast<DWORD>(input.size() - written), &n,
                   nullptr))
      break;  // the program stopped reading
    written += n;
  }
  Pipe::Close(in.write);
  outReader.join();
  errReader.join();
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  result.exitCode = static_cast<int>(code);
  return result;
}

}  // namespace z5::test
