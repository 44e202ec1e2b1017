// The install list: its copy into the knowledge base, the package record, the default package
// name, and the entry names.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "components/package_records.h"
#include "driver_run.h"
#include "platform/file_system.h"

namespace z5::test {
namespace {

// The list path doubles as the driver's command line and as the file each test writes.
const char* kList = "C:\\PKG\\Z5PAVINSTALL.LST";

struct ListRun : DriverRun {
  // The login comes first and the log header before any reading, so Steps() finds this run's
  // section; Middleware() then registers C:\Z5\MIDDLEWARE, which the knowledge-base copy is placed
  // under.
  ListRun() : DriverRun(kList) {
    EXPECT_EQ(mmts.LoginMiddleware("QRA"), -1);
    state.CommandLinePath = kList;
    state.Log.WriteLogHeader(windowsInfo, ctx.lang, kList);
    Middleware();
  }
  // The package as readers see it once the run has ended (the end of the walk completes a first
  // record).
  std::vector<PackageRow> Packages() {
    driver.CompletePackageRecord();
    return PackageRecords(*accountSet.Open()).Packages();
  }
  // The host path where the knowledge-base copy is expected: the middleware folder, then Z5PAV,
  // the pack name and the list's file name.
  std::string KnowledgeBaseCopy(const std::string& packName) {
    return t.machine.Host("C:\\Z5\\MIDDLEWARE\\Z5PAV\\" + packName + "\\Z5PAVINSTALL.LST");
  }
};

TEST(InstallListTest, AValidListIsCopiedIntoTheKnowledgeBaseAndRecorded) {
  ListRun run;
  // WriteAnsi returns the bytes in the machine's code page, so the copy is compared with exactly
  // what lies on disk rather than with the UTF-8 text.
  const std::string list =
      run.WriteAnsi(kList, "[Common]\r\nVersion=QRA_5.0\r\nPackName=Z5 销售补丁\r\n");
  std::string message;
  ASSERT_TRUE(run.driver.ReadInstallList(message));
  EXPECT_EQ(message, "");
  EXPECT_EQ(run.state.PackageVersion, "QRA_5.0");
  EXPECT_EQ(ReadText(run.KnowledgeBaseCopy("Z5 销售补丁")), list);
  std::vector<PackageRow> packages = run.Packages();
  ASSERT_EQ(packages.size(), 1u);
  EXPECT_EQ(packages[0].name, "Z5 销售补丁");
  EXPECT_EQ(packages[0].version, "QRA_5.0");
  EXPECT_EQ(run.state.PackageId, packages[0].id);
  EXPECT_GT(run.state.PackageId, 0);
  std::vector<std::string> steps = run.Steps();
  // The read writes seven steps in all; only the first two are checked.
  ASSERT_EQ(steps.size(), 7u);
  EXPECT_EQ(steps[0], "Read Config File : C:\\PKG\\Z5PAVINSTALL.LST");
  EXPECT_EQ(steps[1], "Read Success");
  EXPECT_TRUE(run.ResultLines().empty());
}

TEST(InstallListTest, WithoutPackNameThePackageIsNamedByTheDateOfTheRun) {
  ListRun run;
  run.Write(kList, "[Common]\r\nVersion=QRA_5.0\r\nPackName=\r\n");
  std::string message;
  ASSERT_TRUE(run.driver.ReadInstallList(message));
  // PackageDate gives the date part; the pattern expects a four-digit year and two-digit month and
  // day joined by hyphens.
  const std::string name = "Z5PAVIns" + run.state.PackageDate;
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(Z5PAVIns\d{4}-\d\d-\d\d)"))) << name;
  EXPECT_TRUE(HostExists(run.KnowledgeBaseCopy(name)));
  ASSERT_EQ(run.Packages().size(), 1u);
  EXPECT_EQ(run.Packages()[0].name, name);
}

TEST(InstallListTest, AReadOnlyCopyInTheKnowledgeBaseIsReplaced) {
  ListRun run;
  FileSystem files(run.t.machine.Get());
  run.Write("C:\\Z5\\MIDDLEWARE\\Z5PAV\\PKG\\Z5PAVINSTALL.LST", "old");
  // The old copy is made read-only, so the read has to replace it despite that flag.
  ASSERT_TRUE(files.SetReadOnly("C:\\Z5\\MIDDLEWARE\\Z5PAV\\PKG\\Z5PAVINSTALL.LST"));
  run.Write(kList, "[Common]\r\nVersion=QRA_5.0\r\nPackName=PKG\r\n");
  std::string message;
  ASSERT_TRUE(run.driver.ReadInstallList(message));
  EXPECT_EQ(ReadText(run.KnowledgeBaseCopy("PKG")),
            "[Common]\r\nVersion=QRA_5.0\r\nPackName=PKG\r\n");
  EXPECT_TRUE(run.ResultLines().empty());
}

TEST(InstallListTest, ACopyThatFailsIsAResultLineAndTheRunGoesOn) {
  struct Case {
    const char* name;
    std::function<void(ListRun&)> arrange;
  } cases[] = {
      {"knowledge base blocked by a file",
       [](ListRun& run) { run.Write("C:\\Z5\\MIDDLEWARE\\Z5PAV", "x"); }},
      {"middleware folder missing",
       [](ListRun& run) { std::filesystem::remove_all(run.t.machine.Host("C:\\Z5\\MIDDLEWARE")); }},
      // An empty middleware folder never puts the knowledge base below the current folder.
      {"empty middleware folder",
       [](ListRun& run) { run.Product("SOFTWARE\\VORANTE\\VXMIDDLEWARE\\QRA", "5.0", ""); }},
  };
  // Each case builds a fresh run, and arrange runs after the constructor; the empty-folder case
  // overwrites the Path value that Middleware() registered.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListRun run;
    c.arrange(run);
    run.Write(kList, "[Common]\r\nVersion=QRA_5.0\r\nPackName=PKG\r\n");
    std::string message;
    ASSERT_TRUE(run.driver.ReadInstallList(message));
    ASSERT_EQ(run.ResultLines().size(), 1u);
    const std::string line = run.ResultLines()[0];
    // The result line must start with the copy-failure prefix and carry an error text after it, as
    // the next check demands.
    EXPECT_EQ(line.rfind("拷贝文件 C:\\PKG\\Z5PAVINSTALL.LST 时出现错误:", 0), 0u) << line;
    EXPECT_GT(line.size(), std::string("拷贝文件 C:\\PKG\\Z5PAVINSTALL.LST 时出现错误:").size());
    // The failure is also written as the log's last step.
    EXPECT_EQ(run.Steps().back(), line);
    // A relative path: nothing named Z5PAV may appear below the current folder.
    EXPECT_FALSE(HostExists("Z5PAV"));
    // The failed copy leaves the shared error record at zero, so the run is not stopped.
    EXPECT_EQ(run.ctx.Err.Number, 0);
    // The package is still recorded.
    EXPECT_GT(run.state.PackageId, 0);
  }
}

TEST(InstallListTest, EntryNamesAreReadFromFilesWithNOFILEForMissingOrEmptyKeys) {
  ListRun run;
  run.Write(kList,
            "[Common]\r\nVersion=QRA_5.0\r\n[Files]\r\nFile 1=A\r\nFile 2=\r\nFile 03=C\r\n"
            "File 4=D\r\n[A]\r\nTargetPath=X\r\n");
  std::string message;
  ASSERT_TRUE(run.driver.ReadInstallList(message));
  // A file entry leaves the reader on its own section and default in between.
  run.state.InstallListIni.SectionKey("A");
  run.state.InstallListIni.Default("");
  EXPECT_EQ(run.driver.ReadFileEntryName(1), "A");
  // An empty value counts as missing.
  EXPECT_EQ(run.driver.ReadFileEntryName(2), "NOFILE");
  // The key "File 03" does not match the name the driver looks up for entry 3.
  EXPECT_EQ(run.driver.ReadFileEntryName(3), "NOFILE");
  EXPECT_EQ(run.driver.ReadFileEntryName(4), "D");
  // The count is two, matching the two entries that have names, A and D.
  EXPECT_EQ(run.driver.CountFileEntries(), 2);
}

}  // namespace
}  // namespace z5::test
