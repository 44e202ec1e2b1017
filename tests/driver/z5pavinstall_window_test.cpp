// A real run with the window front end on a private X server: the progress window while the run
// works, then the result window with the run's result lines in order, closed with its button.
// Screenshots of both windows are kept in <build>/ui-screenshots.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "install_run_e2e.h"
#include "platform/host_files.h"
#include "platform/text.h"
#include "support/x_server.h"

namespace z5::test {
namespace {

class WindowRunE2E : public InstallRunE2E {
 protected:
  // Runs an X tool on the private display, given at most 20 seconds.
  ProgramResult X(const std::vector<std::string>& args) {
    std::vector<std::string> all{"20"};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram("/usr/bin/timeout", all, {{"DISPLAY", x.Display()}});
  }
  // The first visible window of that X class, once it is mapped; "" when none came (and why, in
  // `why`).
  std::string WaitForWindow(const std::string& xclass, std::string& why) {
    ProgramResult r = X({"xdotool", "search", "--sync", "--onlyvisible", "--class", xclass});
    why = "xdotool ended with " + std::to_string(r.exitCode) + ": " + r.err;
    return r.out.substr(0, r.out.find('\n'));
  }
  // A PNG of the window in the screenshots folder, once it shows more than one colour (drawn);
  // false when it stays blank for two seconds.
  bool Screenshot(const std::string& window, const std::string& name) {
    bool drawn = false;
    for (int tries = 0; tries < 20 && !drawn; ++tries) {
      if (tries) usleep(100000);
      std::string pixels = X({"import", "-window", window, "rgb:-"}).out;
      drawn = !pixels.empty() && pixels.find_first_not_of(pixels[0]) != std::string::npos;
    }
    std::string folder = BinaryPath("../ui-screenshots");
    mkdir(folder.c_str(), 0755);
    EXPECT_EQ(X({"import", "-window", window, folder + "/" + name + ".png"}).exitCode, 0);
    return drawn;
  }
  int Geometry(const std::string& window, const std::string& what) {
    std::istringstream shell(X({"xdotool", "getwindowgeometry", "--shell", window}).out);
    for (std::string line; std::getline(shell, line);)
      if (line.rfind(what + "=", 0) == 0) return std::stoi(line.substr(what.size() + 1));
    return -1;
  }

  // Starts a program in the background with these settings added to the environment. Everything
  // is prepared before the fork, so the child only executes.
  static pid_t Start(const std::vector<std::string>& args,
                     const std::vector<std::string>& settings) {
    std::vector<std::string> env = settings;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);  // the first setting of a name wins
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    return pid;
  }
  static int ExitStatus(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  PrivateXServer x;
};

TEST_F(WindowRunE2E, ProgressAndResultWindowsOfARealRun) {
  ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
  // Two result lines: the knowledge base cannot be made, and the account set is gone.
  WriteText(Host("C:\\Z5\\MIDDLEWARE") + "/Z5PAV", "a file where the knowledge base goes");
  std::filesystem::remove(Host("C:\\Z5\\ACCT\\DEMO.DB"));
  std::string list = Package(List("File 1=A\r\n"));

  // The run waits at its first line of the install log while the test holds the log's lock, so
  // that its progress window stays up for the screenshot.
  auto logLock = std::make_unique<HostFileLock>(Host("C:\\Windows\\Z5PAVINSTALL.LOG"));
  ASSERT_TRUE(logLock->Result().Ok());
  pid_t installer = Start({"/usr/bin/timeout", "60", BinaryPath("z5pavinstall"), list},
                          {"Z5_MACHINE=" + MachineRoot(), "Z5_UI=gui", "DISPLAY=" + x.Display()});
  ASSERT_GT(installer, 0);
  std::string why;
  std::string progress = WaitForWindow("Z5Setup", why);
  EXPECT_FALSE(progress.empty()) << "no progress window; " << why;
  if (!progress.empty()) {
    EXPECT_TRUE(Screenshot(progress, "run-progress")) << "a blank window";
  }
  logLock.reset();

  std::string result = WaitForWindow("Z5Log", why);
  EXPECT_FALSE(result.empty()) << "no result window; " << why;
  std::string shown;
  if (!result.empty()) {
    EXPECT_TRUE(Screenshot(result, "run-result")) << "a blank window";
    // What the window lists, as a user who selects all of it and pastes it elsewhere gets it.
    X({"xdotool", "mousemove", "--window", result, "40", "40", "click", "1"});
    X({"xdotool", "windowfocus", "--sync", result, "key", "ctrl+a"});
    ProgramResult selection = X({BinaryPath("helpers/x_selection")});
    EXPECT_EQ(selection.exitCode, 0);
    shown = selection.out;
    // The OK button sits 5 pixels from the right edge and 10 from the bottom.
    int width = Geometry(result, "WIDTH"), height = Geometry(result, "HEIGHT");
    X({"xdotool", "mousemove", "--window", result, std::to_string(width - 15),
       std::to_string(height - 20), "click", "1"});
  }
  // Ended by the button, not by the time limit (124).
  EXPECT_EQ(ExitStatus(installer), 1);
  // The window lists the run's result lines in the order of their steps in the log: the list's
  // copy and the package record fail, then the entry is installed (its copy into the knowledge
  // base fails, its copy to the target is made).
  std::vector<std::string> steps = LogSections().at(0).Steps();
  const std::string source = UCase(Machine::ToWindows(dir / "pkg")) + "\\A.DLL";
  const std::string starts[] = {
      "拷贝文件 " + list + " 时出现错误:",
      "保存部署包信息到账套时出现错误: ",
      "安装文件: A.DLL",
      "拷贝文件 " + source + " 时出现错误:",
      "复制文件 " + source + " 到 C:\\Z5\\MIDDLEWARE\\A.DLL",
  };
  std::string expected;
  auto step = steps.begin();
  for (const std::string& start : starts) {
    step = std::find_if(step, steps.end(), [&](const auto& s) { return s.rfind(start, 0) == 0; });
    ASSERT_NE(step, steps.end()) << "no step " << start;
    expected += (expected.empty() ? "" : "\n") + *step++;
  }
  EXPECT_EQ(shown, expected);
}

}  // namespace
}  // namespace z5::test
