// modKillProcess against real throw-away processes whose executable is named DLLHOST.EXE.
#include "registration/mod_kill_process.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host_files.h"
#include "support/child_process.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace z5 {
namespace {

using namespace std::chrono_literals;

constexpr int32_t kXp = 7;

// The Windows version codes of each way: the modules way on NT 3.51 and NT 4.0, the snapshot way
// on every other system.
const int32_t kBothWays[] = {winver::kNt351, winver::kNt4, 0, winver::kWindows2000, kXp, 9};

bool IsModulesWay(int32_t code) { return code == winver::kNt351 || code == winver::kNt4; }

// Every test here ends the first DLLHOST.EXE of the whole machine, so tests that start such
// processes take turns, in this program and in any other running at the same time.
class KillProcess : public ::testing::TestWithParam<int32_t> {
 protected:
  KillProcess()
      : turn_(std::filesystem::temp_directory_path() / "z5-dllhost-processes"),
        dllhost_(CopySleeperAs("DLLHOST.EXE")) {}

  // A copy of the sleeping helper under an executable name of the test's choice.
  std::string CopySleeperAs(const std::string& imageName) {
    std::string path = dir_ / imageName;
    std::filesystem::copy_file(test::BinaryPath("helpers/sleeper"), path);
    chmod(path.c_str(), 0755);
    return path;
  }

  std::unique_ptr<test::ChildProcess> StartDllHost() {
    return std::make_unique<test::ChildProcess>(dllhost_);
  }

  modKillProcess Killer() const {
    int32_t code = GetParam();
    return modKillProcess([code] { return code; });
  }

  HostFileLock turn_;
  test::TempDir dir_;
  const std::string dllhost_;
};

TEST_P(KillProcess, EndsOnlyTheFirstProcessListed) {
  auto a = StartDllHost();
  auto b = StartDllHost();
  // Processes are listed in the order of their ids.
  test::ChildProcess* first = a->Pid() < b->Pid() ? a.get() : b.get();
  test::ChildProcess* second = first == a.get() ? b.get() : a.get();

  EXPECT_TRUE(Killer().KillProcess("DLLHOST.EXE"));
  ASSERT_TRUE(first->EndsWithin(10s));
  EXPECT_EQ(first->EndSignal(), SIGKILL);
  EXPECT_TRUE(second->Running());

  // The first one has ended but is not reaped yet: the next call passes over it.
  EXPECT_TRUE(Killer().KillProcess("DLLHOST.EXE"));
  EXPECT_TRUE(second->EndsWithin(10s));
}

TEST_P(KillProcess, MatchesTheWholeFileNameInAnyCase) {
  auto host = StartDllHost();
  for (const std::string& name :
       std::vector<std::string>{"DLLHOST", "HOST.EXE", "DLLHOST.EXE ", dllhost_}) {
    EXPECT_TRUE(Killer().KillProcess(name)) << name;
    EXPECT_TRUE(host->Running()) << name;
  }
  EXPECT_TRUE(Killer().KillProcess("dllhost.exe"));
  EXPECT_TRUE(host->EndsWithin(10s));
}

TEST_P(KillProcess, NoMatchIsTrue) {
  EXPECT_TRUE(Killer().KillProcess("Z5-NO-SUCH-PROCESS.EXE"));
  EXPECT_TRUE(Killer().KillProcess(""));
}

INSTANTIATE_TEST_SUITE_P(ByWindowsVersion, KillProcess, ::testing::ValuesIn(kBothWays));

// A process of another user: the modules way cannot open it and passes over it (no match); the
// snapshot way lists it, also under a name longer than the system keeps, and cannot end it.
TEST_P(KillProcess, AnotherUsersProcessIsNotEnded) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the killer as another user";
  int32_t code = GetParam();
  for (const std::string name : {"DLLHOST.EXE", "Z5LONGSERVERNAME.EXE"}) {
    test::ChildProcess host(name == "DLLHOST.EXE" ? dllhost_ : CopySleeperAs(name));
    int result = test::RunUnprivileged(
        [code, name] { return modKillProcess([code] { return code; }).KillProcess(name) ? 1 : 0; });
    EXPECT_EQ(result, IsModulesWay(code) ? 1 : 0) << name;
    EXPECT_TRUE(host.Running()) << name;
  }
}

TEST(TerminateProcessById, RefusesIdsThatAreNoSingleProcess) {
  // 0 and -1 would address a process group or every process; run as another user so that a
  // mistake could only end the test's own child.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  int result = test::RunUnprivileged([] {
    modKillProcess killer([] { return 9; });
    return killer.TerminateProcessById(0) || killer.TerminateProcessById(0xFFFFFFFFu) ||
                   killer.TerminateProcessById(0x80000000u)
               ? 1
               : 0;
  });
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace z5
