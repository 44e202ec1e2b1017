// The confinement of a preview's run, applied in a child process: it writes below its folder
// only, and signals no process outside it. Skipped where the kernel has no Landlock.
#include "app/machine/preview_confinement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "support/temp_dir.h"

namespace z5::cli {
namespace {

namespace fs = std::filesystem;

// Runs `body` in a child process that confined itself to `folder`; returns the child's exit
// status (body's result), or 100 when the confinement failed.
template <typename Body>
int Confined(const std::string& folder, ConfinementSupport support, Body body) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!ConfineToFolder(folder, support).empty()) _exit(100);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The errno of a failed call, 0 for success.
int Errno(bool ok) { return ok ? 0 : errno; }

TEST(PreviewConfinement, WritesBelowItsFolderOnly) {
  const ConfinementSupport support = ProbeConfinement();
  if (!support.Writes()) GTEST_SKIP() << "the kernel has no Landlock";
  test::TempDir dir;
  fs::create_directories(dir / "work/sub");
  fs::create_directories(dir / "outside");
  test::WriteText(dir / "outside/kept.txt", "kept");
  test::WriteText(dir / "work/mine.txt", "mine");
  const std::string work = dir / "work", outside = dir / "outside";

  struct Case {
    const char* what;
    std::function<int()> act;
    int expected;  // errno
  } cases[] = {
      {"create below the folder",
       [&] { return Errno(open((work + "/sub/new.txt").c_str(), O_CREAT | O_WRONLY, 0644) >= 0); },
       0},
      {"rename within the folder",
       [&] {
         return Errno(rename((work + "/mine.txt").c_str(), (work + "/sub/m.txt").c_str()) == 0);
       },
       0},
      {"create outside",
       [&] { return Errno(open((outside + "/new.txt").c_str(), O_CREAT | O_WRONLY, 0644) >= 0); },
       EACCES},
      {"write an outside file",
       [&] { return Errno(open((outside + "/kept.txt").c_str(), O_WRONLY) >= 0); }, EACCES},
      {"remove an outside file",
       [&] { return Errno(unlink((outside + "/kept.txt").c_str()) == 0); }, EACCES},
      {"move an outside file in",
       [&] {
         return Errno(rename((outside + "/kept.txt").c_str(), (work + "/kept.txt").c_str()) == 0);
       },
       EACCES},
      {"make an outside folder", [&] { return Errno(mkdir((outside + "/d").c_str(), 0755) == 0); },
       EACCES},
      {"write to /dev/null", [&] { return Errno(open("/dev/null", O_WRONLY) >= 0); }, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Confined(work, support, c.act), c.expected) << c.what;
  EXPECT_EQ(test::ReadText(dir / "outside/kept.txt"), "kept");
  EXPECT_FALSE(fs::exists(dir / "outside/new.txt"));
  EXPECT_FALSE(fs::exists(dir / "outside/d"));
}

TEST(PreviewConfinement, SignalsNoProcessOutside) {
  const ConfinementSupport support = ProbeConfinement();
  if (!support.Signals()) GTEST_SKIP() << "the kernel cannot scope signals (Landlock before 6)";
  test::TempDir dir;
  pid_t outside = fork();
  if (outside == 0) {
    pause();
    _exit(0);
  }
  EXPECT_EQ(Confined(dir.Path(), support, [&] { return Errno(kill(outside, SIGKILL) == 0); }),
            EPERM);
  // Its own children it may still end.
  EXPECT_EQ(Confined(dir.Path(), support,
                     [&] {
                       pid_t own = fork();
                       if (own == 0) {
                         pause();
                         _exit(0);
                       }
                       int r = Errno(kill(own, SIGKILL) == 0);
                       waitpid(own, nullptr, 0);
                       return r;
                     }),
            0);
  int status = 0;
  EXPECT_EQ(waitpid(outside, &status, WNOHANG), 0);  // still running
  kill(outside, SIGKILL);
  waitpid(outside, &status, 0);
}

}  // namespace
}  // namespace z5::cli
