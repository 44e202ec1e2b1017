/*
 * Drives windows on a private X server by running X tools as child processes with DISPLAY set to
 * the server's display, each wrapped in timeout so that no tool can hang a test. Window ids come
 * back as text from xdotool and are passed unchanged to later calls. BackgroundProgram starts a
 * program without waiting for it; ExitStatus reaps it, and otherwise the destructor terminates and
 * reaps it.
 */
#include "support/x_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

namespace z5::test {

ProgramResult XSession::Run(const std::vector<std::string>& args) const {
  // "20" is timeout's duration in seconds; the tool name and its arguments follow as timeout's
  // command.
  std::vector<std::string> all{"20"};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram("/usr/bin/timeout", all, {{"DISPLAY", Display()}});
}

std::string XSession::WaitForWindow(const std::string& xclass) const {
  std::string out = Run({"xdotool", "search", "--sync", "--onlyvisible", "--class", xclass}).out;
  // xdotool prints one window id per line; only the first is kept, and empty output gives "".
  return out.substr(0, out.find('\n'));
}

std::string XSession::WindowName(const std::string& window) const {
  std::string name = Run({"xdotool", "getwindowname", window}).out;
  // Only one trailing newline is removed, so a title that itself ends in a newline keeps that
  // newline.
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

int XSession::Geometry(const std::string& window, const std::string& what) const {
  std::istringstream shell(Run({"xdotool", "getwindowgeometry", "--shell", window}).out);
  for (std::string line; std::getline(shell, line);)
    if (line.rfind(what + "=", 0) == 0) return std::stoi(line.substr(what.size() + 1));
  return -1;
}

bool XSession::Screenshot(const std::string& window, const std::string& pngPath) const {
  bool drawn = false;
  for (int tries = 0; tries < 20 && !drawn; ++tries) {
    if (tries) usleep(100000);
    std::string pixels = Run({"import", "-window", window, "rgb:-"}).out;
    // The window counts as drawn once its raw RGB bytes are not all the same value; 20 tries 100
    // ms apart give about two seconds.
    drawn = !pixels.empty() && pixels.find_first_not_of(pixels[0]) != std::string::npos;
  }
  // The PNG is written even when the window never got drawn, but the result is then false.
  return Run({"import", "-window", window, pngPath}).exitCode == 0 && drawn;
}

void XSession::Key(const std::string& window, const std::string& keys) const {
  Run({"xdotool", "windowfocus", "--sync", window, "key", "--clearmodifiers", keys});
}

void XSession::Click(const std::string& window, int x, int y) const {
  Run({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click",
       "1"});
}

std::string XSession::Selection() const {
  ProgramResult r = Run({BinaryPath("helpers/x_selection")});
  // A failing helper yields "", the same as an empty selection.
  return r.exitCode == 0 ? r.out : "";
}

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& args,
                                     const std::vector<std::string>& settings) {
  // The settings go before the inherited entries, so an added name appears ahead of any inherited
  // entry with the same name.
  std::vector<std::string> env = settings;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // execve does no PATH search, so args[0] must be a path; a failed exec ends the child with
    // 127.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

BackgroundProgram::~BackgroundProgram() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

int BackgroundProgram::ExitStatus() {
  if (pid_ <= 0) return -1;
  int status = 0;
  pid_t ended = waitpid(pid_, &status, 0);
  // Cleared before checking the result, so neither a second call nor the destructor waits for or
  // signals the same pid again.
  pid_ = -1;
  if (ended <= 0) return -1;
  // A child ended by a signal maps to 128 plus its number: SIGTERM (15) gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace z5::test
