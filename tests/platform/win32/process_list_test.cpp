// The process list and the two ways of stopping a server process, against copies of a small
// helper program started under names of the test's own (Wine lists only its own processes).
#include "platform/process_list.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/text.h"
#include "registration/mod_kill_process.h"

namespace z5 {
namespace {

namespace fs = std::filesystem;

// A copy of the sleeping helper under `imageName`, started and ended again at the end.
class HelperProcess {
 public:
  explicit HelperProcess(const std::string& imageName) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    fs::path bin = fs::path(self).parent_path();
    folder_ = fs::temp_directory_path() / ("z5-proc-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(folder_);
    path_ = folder_ / fs::u8path(imageName);
    fs::copy_file(bin / "helpers" / "sleeper.exe", path_, fs::copy_options::overwrite_existing);
    std::wstring command = L"\"" + path_.wstring() + L"\" 60";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &info_))
      CloseHandle(info_.hThread);
  }
  ~HelperProcess() {
    if (info_.hProcess) {
      TerminateProcess(info_.hProcess, 0);
      WaitForSingleObject(info_.hProcess, 5000);
      CloseHandle(info_.hProcess);
    }
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  // Started, with its modules loaded (a process just created lists none yet).
  bool Started() const {
    if (!info_.hProcess) return false;
    for (int i = 0; i < 100 && !ProcessImagePath(info_.dwProcessId); ++i) Sleep(30);
    return true;
  }
  uint32_t Id() const { return info_.dwProcessId; }
  bool Ended(DWORD waitMs = 5000) const {
    return WaitForSingleObject(info_.hProcess, waitMs) == WAIT_OBJECT_0;
  }

 private:
  fs::path folder_, path_;
  PROCESS_INFORMATION info_{};
};

std::string UniqueName(const char* stem) {
  return std::string(stem) + std::to_string(GetCurrentProcessId()) + ".exe";
}

TEST(ProcessList, BothWaysFindTheProcessByItsExecutable) {
  std::string name = UniqueName("Z5Helper");
  HelperProcess helper(name);
  ASSERT_TRUE(helper.Started());

  std::vector<uint32_t> ids = ListProcessIds();
  EXPECT_TRUE(std::find(ids.begin(), ids.end(), helper.Id()) != ids.end());
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  ASSERT_TRUE(CanOpenProcess(helper.Id()));
  std::optional<std::string> path = ProcessImagePath(helper.Id());
  ASSERT_TRUE(path);
  EXPECT_TRUE(EqualsNoCase(ImageFileName(*path), name)) << *path;

  bool inSnapshot = false;
  for (const ProcessSnapshotEntry& e : TakeProcessSnapshot())
    inSnapshot |= e.Id == helper.Id() && EqualsNoCase(e.ExeFile, name);
  EXPECT_TRUE(inSnapshot);
  EXPECT_EQ(CurrentProcessId(), GetCurrentProcessId());
}

TEST(ProcessList, EndingAProcessEndsIt) {
  HelperProcess helper(UniqueName("Z5End"));
  ASSERT_TRUE(helper.Started());
  EXPECT_TRUE(EndProcessNow(helper.Id()));
  EXPECT_TRUE(helper.Ended());
  EXPECT_FALSE(EndProcessNow(0));
}

// NT 4.0 finds the process by its first module, every later system through the snapshot.
class KillByName : public ::testing::TestWithParam<int32_t> {};

TEST_P(KillByName, EndsTheFirstProcessOfThatNameInUpperOrLowerCase) {
  std::string name = UniqueName("Z5Kill");
  HelperProcess helper(name);
  ASSERT_TRUE(helper.Started());
  int32_t code = GetParam();
  modKillProcess killer([code] { return code; });
  EXPECT_TRUE(killer.KillProcess(UCase(name)));
  EXPECT_TRUE(helper.Ended());
  EXPECT_TRUE(killer.KillProcess(UCase(name)));  // none left: nothing to end
}

INSTANTIATE_TEST_SUITE_P(Ways, KillByName, ::testing::Values(winver::kNt4, 7));

}  // namespace
}  // namespace z5
