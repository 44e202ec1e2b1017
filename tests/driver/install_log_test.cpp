// The install log: one section per run with its header, numbered steps and footer; the result
// list; runs that begin in the same second.
#include "driver/install_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/cls_ini.h"
#include "platform/text.h"
#include "support/at_once.h"
#include "support/fakes.h"

namespace z5::test {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// Puts ProductType=ServerNT in the fake registry before any log is opened, which is why the header
// below reads Windows Type as "Windows NT Server".
struct LogFixture {
  LogFixture() { t.registry.Put(kProductTypeKey, "ProductType", "ServerNT"); }

  // Opens a log on the fixture's shared profile store; the concurrent test uses the overload below
  // with a store of its own for each run.
  std::unique_ptr<InstallLog> Open(const std::string& commandLine, DateTime at) {
    return Open(commandLine, at, t.profiles);
  }
  std::unique_ptr<InstallLog> Open(const std::string& commandLine, DateTime at,
                                   ProfileStore& profiles) {
    // The clock is pinned to `at` before the header is written, so the section name, Satrt Time
    // and End Time all carry that one instant and can be compared exactly.
    auto log = std::make_unique<InstallLog>(t.machine.Get(), profiles);
    log->Clock = [at] { return at; };
    log->WriteLogHeader(info, t.lang, commandLine);
    return log;
  }

  // Reads a section back through a fresh clsINI over the same machine and profiles, returning key
  // and value pairs in file order; a section that does not exist yields an empty list, which the
  // concurrent test relies on.
  Lines Section(const std::string& name) {
    clsINI ini(t.machine.Get(), t.profiles);
    ini.Filename("C:\\Windows\\Z5PAVINSTALL.LOG");
    ini.SectionKey(name);
    std::vector<std::string> keys, values;
    int32_t count = 0;
    ini.ReadSection(keys, values, count);
    Lines lines;
    for (int32_t i = 0; i < count; ++i) lines.emplace_back(keys[i], values[i]);
    return lines;
  }

  static constexpr const char* kProductTypeKey =
      "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
  TestContext t;
  modWindowsInfo info{t.ctx};
  const DateTime at{2026, 12, 12, 14, 5, 9};
};

TEST(InstallLogTest, HeaderStepsAndFooterFillOneSectionInOrder) {
  LogFixture f;
  auto log = f.Open("", f.at);
  EXPECT_EQ(log->LogFile(), "C:\\Windows\\Z5PAVINSTALL.LOG");
  EXPECT_EQ(log->Section(), "2026-12-12 14:05:09 Installation Log");
  log->LogStep("Read Config File : C:\\APP\\Z5PAVINSTALL.LST", false);
  log->LogStep("拷贝文件 A 时出现错误:拒绝访问", true);
  log->LogStep("Read Success", false);
  log->LogStep("保存部署包信息到账套时出现错误: x", true);
  log->WriteLogFooter();
  // The footer closes the section: this step is not written after End Time, yet because it is
  // flagged it still reaches the result list and still counts.
  log->LogStep("after the footer", true);

  EXPECT_EQ(f.Section(log->Section()),
            (Lines{{"Satrt Time", "2026-12-12 14:05:09"},
                   {"Windows Version", "New Version"},
                   {"Windows Service Pack Version", "Unknow"},
                   {"Windows Type", "Windows NT Server"},
                   {"Windows Directory", "C:\\Windows"},
                   {"Windows System Directory", "C:\\Windows\\system32"},
                   {"Program Files Directory", "C:\\Program Files"},
                   {"IsSystemAdminstrator", "True"},
                   {"Command Line", "从当前程序所在文件夹配置文件开始安装"},
                   {"Step 1", "Read Config File : C:\\APP\\Z5PAVINSTALL.LST"},
                   {"Step 2", "拷贝文件 A 时出现错误:拒绝访问"},
                   {"Step 3", "Read Success"},
                   {"Step 4", "保存部署包信息到账套时出现错误: x"},
                   {"End Time", "2026-12-12 14:05:09"}}));
  // Only the flagged lines reach the result window; the step count goes on after the footer.
  ASSERT_NE(log->ResultList(), nullptr);
  EXPECT_EQ(log->ResultList()->Items(),
            (std::vector<std::string>{"拷贝文件 A 时出现错误:拒绝访问",
                                      "保存部署包信息到账套时出现错误: x", "after the footer"}));
  // Five LogStep calls give five, the one after the footer included.
  EXPECT_EQ(log->StepCounter(), 5);
}

TEST(InstallLogTest, CommandLineNamesTheListBetweenTheBrackets) {
  LogFixture f;
  // The quoted path keeps its quotes between the brackets; index 8 is the ninth and last header
  // line, Command Line.
  auto log = f.Open("\"D:\\PKG\\Z5PAVINSTALL.LST\"", f.at);
  Lines lines = f.Section(log->Section());
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[8],
            (std::pair<std::string, std::string>{
                "Command Line", "从命令行 [ \"D:\\PKG\\Z5PAVINSTALL.LST\" ] 配置文件开始安装"}));
}

TEST(InstallLogTest, RunsThatBeginInTheSameSecondKeepSectionsOfTheirOwn) {
  LogFixture f;
  auto first = f.Open("", f.at);
  first->LogStep("first run", false);
  auto second = f.Open("", f.at);
  second->LogStep("second run", false);
  auto third = f.Open("", f.at);
  third->LogStep("third run", false);
  first->WriteLogFooter();
  // The first run keeps the plain name and each later run in the same second takes the next
  // number, so the second run is (2) and there is no (1).
  EXPECT_EQ(second->Section(), "2026-12-12 14:05:09 Installation Log (2)");
  EXPECT_EQ(third->Section(), "2026-12-12 14:05:09 Installation Log (3)");
  for (auto* log : {first.get(), second.get(), third.get()}) {
    Lines lines = f.Section(log->Section());
    // Nine header lines occupy indexes 0 to 8, so Step 1 sits at index 9 in every section.
    ASSERT_GE(lines.size(), 10u) << log->Section();
    EXPECT_EQ(lines[0].first, "Satrt Time");
    EXPECT_EQ(lines[9].first, "Step 1");
  }
  EXPECT_EQ(f.Section(first->Section())[9].second, "first run");
  EXPECT_EQ(f.Section(second->Section())[9].second, "second run");
  // The first run's footer, written after the other two sections exist, still lands at the end of
  // its own section.
  EXPECT_EQ(f.Section(first->Section()).back().first, "End Time");
  // A later second starts a plain section again.
  auto later = f.Open("", DateTime{2026, 12, 12, 14, 5, 10});
  EXPECT_EQ(later->Section(), "2026-12-12 14:05:10 Installation Log");
}

// Programs that begin in the same second choose their sections at the same moment: the choice is
// made under a lock between processes, so each keeps a section of its own.
TEST(InstallLogTest, ProcessesThatBeginAtOnceKeepSectionsOfTheirOwn) {
  LogFixture f;
  constexpr int kRuns = 6;
  std::vector<int> statuses = RunAtOnce(kRuns, [&](int index) {
    ProfileStore own;  // each run's own, as each process has (the runs are threads on Windows)
    auto log = f.Open("", f.at, own);
    log->LogStep("run " + std::to_string(index), false);
    log->WriteLogFooter();
    return 0;
  });
  EXPECT_EQ(statuses, std::vector<int>(kRuns, 0));
  std::vector<std::string> runs;
  // Checks one name past kRuns as well: six runs must fill exactly the plain name and (2) to (6),
  // with no seventh section left by a duplicate choice.
  for (int n = 1; n <= kRuns + 1; ++n) {
    std::string name = "2026-12-12 14:05:09 Installation Log";
    if (n > 1) name += " (" + std::to_string(n) + ")";
    Lines lines = f.Section(name);
    if (n > kRuns) {
      EXPECT_TRUE(lines.empty()) << name;
      continue;
    }
    // Eleven lines: nine for the header, the one step, and End Time.
    ASSERT_EQ(lines.size(), 11u) << name;
    EXPECT_EQ(lines[0].first, "Satrt Time");
    EXPECT_EQ(lines[9].first, "Step 1");
    EXPECT_EQ(lines[10].first, "End Time");
    runs.push_back(lines[9].second);
  }
  // Which run gets which number depends on the order the runs take the lock, so the step texts are
  // sorted before comparison.
  std::sort(runs.begin(), runs.end());
  EXPECT_EQ(runs, (std::vector<std::string>{"run 0", "run 1", "run 2", "run 3", "run 4", "run 5"}));
}

TEST(InstallLogTest, StepsBeforeTheHeaderAndALogThatCannotBeWrittenNeverStopTheRun) {
  TestContext t;
  InstallLog log(t.machine.Get(), t.profiles);
  // A flagged step logged before WriteLogHeader leaves the result list null rather than failing.
  log.LogStep("before the header", true);
  EXPECT_EQ(log.ResultList(), nullptr);
  // A Windows folder on a drive that the machine does not have.
  const std::string ini = t.machine.Root() + "/machine.ini";
  // The rewritten machine.ini takes effect only through the Machine reopened below; t.machine
  // keeps C:\Windows.
  WriteText(ini, ReplaceAll(ReadText(ini), "WindowsDir=C:\\Windows", "WindowsDir=Q:\\W"));
  auto machine = Machine::OpenFolder(t.machine.Root());
  InstallLog unwritable(*machine, t.profiles);
  modWindowsInfo info(*machine, t.registry);
  // Header, flagged step and footer all run without a writable file; the result list is still
  // created and holds the one flagged line.
  unwritable.WriteLogHeader(info, t.lang, "");
  unwritable.LogStep("拷贝文件 A 时出现错误:x", true);
  unwritable.WriteLogFooter();
  ASSERT_NE(unwritable.ResultList(), nullptr);
  EXPECT_EQ(unwritable.ResultList()->Count(), 1);
}

TEST(InstallLogTest, CodeTablesNameTheKnownCodesOnly) {
  // Each case pairs a lookup function with a code and its expected text; nullptr marks a code the
  // table does not name, such as WindowsVersionText(10) or (-1).
  struct Case {
    const char* (*table)(int32_t);
    int32_t code;
    const char* text;
  } cases[] = {
      {WindowsVersionText, 0, "Unknow"},
      {WindowsVersionText, 2, "Windows NT 3.51"},
      {WindowsVersionText, 5, "Windows NT4"},
      {WindowsVersionText, 9, "New Version"},
      {WindowsVersionText, 10, nullptr},
      {WindowsVersionText, -1, nullptr},
      {ServicePackText, 0, "Unknow"},
      {ServicePackText, 6, "Service Pack 6"},
      {ServicePackText, 7, nullptr},
      {WindowsTypeText, 0, "Windows 9X"},
      {WindowsTypeText, 3, "Windows NT Server Lanman"},
      {WindowsTypeText, 4, nullptr},
  };
  for (const Case& c : cases) {
    const char* text = c.table(c.code);
    // Unknown codes are compared as pointers against nullptr; known ones with EXPECT_STREQ, since
    // EXPECT_EQ on two char pointers would compare addresses, not text.
    if (!c.text)
      EXPECT_EQ(text, nullptr) << c.code;
    else
      EXPECT_STREQ(text, c.text) << c.code;
  }
}

}  // namespace
}  // namespace z5::test
