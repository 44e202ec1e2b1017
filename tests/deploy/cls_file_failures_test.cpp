// clsFile::Install when things go wrong: folders that do not resolve, sources that do not exist,
// SQL scripts that fail, publishing that fails, and knowledge-base copies that cannot be made.
// Every failure is one clear result line, and nothing outside the resolved targets is touched.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "components/batch_history.h"
#include "components/publishing_store.h"
#include "deploy/install_run.h"
#include "platform/host_files.h"

namespace z5::test {
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

Keys Entry(const std::string& type, const std::string& sourcePath, const std::string& targetPath,
           const std::string& name, Keys more = {}) {
  Keys keys = {{"SetupType", type},
               {"SourcePath", sourcePath},
               {"TargetPath", targetPath},
               {"SourceName", name}};
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

// Every file of the C: drive with its content, but the account set (which the run writes).
std::map<std::string, std::string> DriveC(const InstallRun& run) {
  std::map<std::string, std::string> files;
  const std::string root = run.t.machine.Root() + "/drive_c";
  for (const std::string& f : InstallRun::FilesBelow(root))
    if (f.rfind("Z5/ACCT/", 0) != 0) files[f] = ReadText(root + "/" + f);
  return files;
}

// Each case is installed on its own and must give exactly one result line, one failure and an
// Install scope that ends with status 1; the whole C: drive is compared once after all cases.
TEST(ClsFileFailures, PathsThatDoNotResolveAndSourcesThatAreNotThePackagesAreOneLine) {
  InstallRun run;
  // A.TXT exists, so the cases that name it fail only because their folder does not resolve, not
  // because the source is missing.
  run.WriteFile("C:\\PKG\\A.TXT", "a");
  // What a package folder may hold instead of a file: a folder, a pipe, a link to a device, and
  // links (to a file and to a folder) that lead out of the package.
  run.MakeFolder("C:\\PKG\\SUB.TXT");
  // The FIFO is made on the host path, so the package holds a pipe; ASSERT ends the test if the
  // host cannot make one.
  ASSERT_EQ(mkfifo(run.Host("C:\\PKG\\PIPE.TXT").c_str(), 0644), 0);
  const std::string pkg = run.Host(kPackageFolder);
  // A link to /dev/null gives the package a source that is a device rather than a regular file.
  ASSERT_EQ(symlink("/dev/null", (pkg + "/NULL.TXT").c_str()), 0);
  run.WriteFile("C:\\Z5\\SECRET.TXT", "not the package's");
  // canonical needs the file to exist, so SECRET.TXT is written first; the resolved host path is
  // the one the refusal line quotes.
  const std::string secret = fs::canonical(run.Host("C:\\Z5\\SECRET.TXT")).string();
  ASSERT_EQ(symlink(secret.c_str(), (pkg + "/LINK.TXT").c_str()), 0);
  ASSERT_EQ(symlink("../Z5", (pkg + "/OUT").c_str()), 0);
  // The expected refusal text embeds the canonical host path of the secret file, so it matches
  // only when the code reports the fully resolved target.
  const std::string outside = " 实际位于部署包文件夹之外（" + secret + "），不能安装";
  const std::string unresolved = " 无法解析为完整的路径";
  // Each case pairs the keys of one entry with the single result line that entry must produce.
  struct Case {
    Keys keys;
    std::string line;
  } cases[] = {
      {Entry("FILE", "%APP%", "%NOWHERE%\\", "A.TXT"),
       "安装文件 A.TXT 时出现错误: 文件夹 %NOWHERE%\\" + unresolved},
      {Entry("FILE", "%FOO%", "%VXPRODUCT%", "A.TXT"),
       "安装文件 C:\\Z5\\CLIENT\\A.TXT 时出现错误: 文件夹 %FOO%" + unresolved},
      {Entry("FILE", "%APP%", "%", "A.TXT"), "安装文件 A.TXT 时出现错误: 文件夹 %" + unresolved},
      {Entry("FILE", "%APP%", "BIN\\", "A.TXT"),
       "安装文件 BIN\\A.TXT 时出现错误: 文件夹 BIN\\" + unresolved},
      // A product folder that discovery left empty leaves only the rest of the text.
      {Entry("FILE", "%APP%", "%Z5NETSITE%", "A.TXT"),
       "安装文件 A.TXT 时出现错误: 文件夹 %Z5NETSITE%" + unresolved},
      {Entry("FILE", "%APP%", "%VXPRODUCT%", "MISSING.TXT"),
       "安装文件 C:\\Z5\\CLIENT\\MISSING.TXT 时出现错误: 源文件 C:\\PKG\\MISSING.TXT 不存在"},
      {Entry("FILE", "%APP%", "%VXPRODUCT%", "MISSING.DLL", {{"RegistedVBR", "true"}}),
       "安装文件 C:\\Z5\\CLIENT\\MISSING.DLL 时出现错误: 源文件 C:\\PKG\\MISSING.DLL 不存在"},
      {Entry("FILE", "%APP%", "%VXMIDDLEWARE%", "Z5DEMOSVR.DLL", {{"RegistedCOM", "true"}}),
       "安装文件 C:\\Z5\\MIDDLEWARE\\Z5DEMOSVR.DLL 时出现错误: 源文件 C:\\PKG\\Z5DEMOSVR.DLL "
       "不存在"},
      {Entry("METADATA", "%APP%", "%VXPRODUCT%", "NONE.JSON"),
       "安装文件 C:\\Z5\\CLIENT\\NONE.JSON 时出现错误: 源文件 C:\\PKG\\NONE.JSON 不存在"},
      {Entry("SQLFILE", "%APP%\\SQL\\", "%VXPRODUCT%", "NONE.SQL"),
       "安装文件 C:\\Z5\\CLIENT\\NONE.SQL 时出现错误: 源文件 C:\\PKG\\SQL\\NONE.SQL 不存在"},
      // A source that is no file says what it is.
      {Entry("FILE", "%APP%", "%VXPRODUCT%", "SUB.TXT"),
       "安装文件 C:\\Z5\\CLIENT\\SUB.TXT 时出现错误: 源文件 C:\\PKG\\SUB.TXT "
       "是文件夹，不是普通文件"},
      {Entry("FILE", "%APP%", "%VXPRODUCT%", "PIPE.TXT"),
       "安装文件 C:\\Z5\\CLIENT\\PIPE.TXT 时出现错误: 源文件 C:\\PKG\\PIPE.TXT 是管道（FIFO），"
       "不是普通文件"},
      {Entry("FILE", "%APP%", "%VXPRODUCT%", "NULL.TXT", {{"RegistedVBR", "true"}}),
       "安装文件 C:\\Z5\\CLIENT\\NULL.TXT 时出现错误: 源文件 C:\\PKG\\NULL.TXT "
       "是设备，不是普通文件"},
      // A source that really lies outside the package is refused, also for a record-only entry.
      {Entry("FILE", "%APP%", "%VXPRODUCT%", "LINK.TXT"),
       "安装文件 C:\\Z5\\CLIENT\\LINK.TXT 时出现错误: 源文件 C:\\PKG\\LINK.TXT" + outside},
      {Entry("FILE", "%APP%", "%VXPRODUCT%", "LINK.TXT", {{"RegistedVBR", "true"}}),
       "安装文件 C:\\Z5\\CLIENT\\LINK.TXT 时出现错误: 源文件 C:\\PKG\\LINK.TXT" + outside},
      {Entry("FILE", "%APP%\\OUT\\", "%VXPRODUCT%", "SECRET.TXT", {{"SelfRegisted", "true"}}),
       "安装文件 C:\\Z5\\CLIENT\\SECRET.TXT 时出现错误: 源文件 C:\\PKG\\OUT\\SECRET.TXT" + outside},
      {Entry("METADATA", "%APP%\\..\\Z5\\", "%VXPRODUCT%", "SECRET.TXT"),
       "安装文件 C:\\Z5\\CLIENT\\SECRET.TXT 时出现错误: 源文件 C:\\PKG\\..\\Z5\\SECRET.TXT" +
           outside},
  };
  // All entries are named E0, E1, … and added before the list is written once, so the list file is
  // already part of the snapshot taken below.
  for (size_t i = 0; i < std::size(cases); ++i) run.Entry("E" + std::to_string(i), cases[i].keys);
  run.WriteList();
  // The snapshot is taken after WriteList, so the list file itself does not count as a change made
  // by the installs.
  const auto before = DriveC(run);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // SCOPED_TRACE adds the case index to any failure message from this iteration.
    SCOPED_TRACE(i);
    // Forget runs before each install, so the checks below see only the lines and failures of this
    // case.
    run.Forget();
    run.Install("E" + std::to_string(i));
    EXPECT_EQ(run.t.steps.ResultLines(), Lines{cases[i].line});
    EXPECT_EQ(run.Failures(), 1);
    // at(1) throws if fewer than two scopes were recorded, which fails the test instead of reading
    // past the end.
    EXPECT_EQ(run.Scopes().at(1), "Z5PAVInstall.clsFile.Install 1");
  }
  // The whole map is compared, so any file created, changed or removed anywhere on C:, apart from
  // the account set, fails the test.
  EXPECT_EQ(DriveC(run), before);
  // A failed entry leaves no file record in the account set and shows no message box.
  EXPECT_TRUE(run.RecordedFiles().empty());
  EXPECT_TRUE(run.t.ui.messages.empty());
}

// A three-batch script fails at its last batch: the copy stays, but nothing from the earlier
// batches survives, and one failed run is recorded with its batch number and user.
TEST(ClsFileFailures, AScriptThatFailsInItsThirdBatchChangesNothing) {
  InstallRun run;
  // GO lines split the script into three batches; the third inserts into a table that does not
  // exist, so it is the one that fails.
  run.WriteFile("C:\\PKG\\BAD.SQL",
                "CREATE TABLE first_batch (n INTEGER)\r\nGO\r\n"
                "INSERT INTO first_batch VALUES (1)\r\nGO\r\n"
                "INSERT INTO no_such_table VALUES (2)\r\n");
  run.WriteFile("C:\\PKG\\KEPT.SQL", "CREATE TABLE kept (n INTEGER)");
  // An existing target file makes the KEPT entry abandon its copy, which is what stops its script
  // from running.
  run.WriteFile("C:\\Z5\\CLIENT\\KEPT.SQL", "in place");
  run.Entry("BAD", Entry("SQLFILE", "%APP%", "%VXPRODUCT%", "BAD.SQL"));
  // A script whose copy is abandoned is not run.
  run.Entry("KEPT", Entry("SQLFILE", "%APP%", "%VXPRODUCT%", "KEPT.SQL", {{"OverWrite", "2"}}));
  run.WriteList();

  run.Install("BAD");
  EXPECT_EQ(run.t.steps.ResultLines(),
            (Lines{"安装文件: BAD.SQL", "复制文件 C:\\PKG\\BAD.SQL 到 C:\\Z5\\CLIENT\\BAD.SQL",
                   "安装文件 C:\\Z5\\CLIENT\\BAD.SQL 时出现错误: 完成SQL文件复制但执行失败!"}));
  EXPECT_EQ(run.Failures(), 1);
  // Why, for the administrator, in the install log.
  const std::string why = run.t.steps.Texts().at(run.t.steps.steps.size() - 2);
  // rfind with position 0 is a prefix test: the reason must start with the script path and "batch
  // 3", numbering batches from 1.
  EXPECT_EQ(why.rfind("执行SQL文件 C:\\Z5\\CLIENT\\BAD.SQL 时出现错误: batch 3: ", 0), 0u) << why;
  EXPECT_NE(why.find("no_such_table"), std::string::npos) << why;
  auto db = run.AccountSet();
  // first_batch is absent, so batches 1 and 2 were undone together with the failed third one.
  EXPECT_FALSE(db->TableExists("first_batch"));
  std::vector<BatchRun> runs = BatchHistory(*db).Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].succeeded);
  EXPECT_EQ(runs[0].failedBatch, 3);
  EXPECT_EQ(runs[0].userName, "DEMO");

  // KEPT runs after BAD in the same run, so the batch history below must still hold only BAD's
  // single run.
  run.Forget();
  run.Install("KEPT");
  EXPECT_EQ(run.t.steps.ResultLines(),
            (Lines{"安装文件: KEPT.SQL",
                   "安装文件 C:\\Z5\\CLIENT\\KEPT.SQL 时出现错误: 复制文件到目标路径时出现错误:"
                   "目标文件已存在且配置文件设定不覆盖原文件。复制放弃 "}));
  EXPECT_EQ(run.Failures(), 1);
  // No kept table and no second history run show that a script whose copy was abandoned is never
  // executed.
  EXPECT_FALSE(db->TableExists("kept"));
  EXPECT_EQ(BatchHistory(*db).Runs().size(), 1u);
}

// Publishing fails here because of missing data, broken JSON and a missing component, and each
// failure counts as one run failure while nothing reaches the publishing store.
TEST(ClsFileFailures, PublishingThatFailsSaysWhy) {
  InstallRun run;
  // NOID lacks ClassID, BROKEN is cut off mid-object, and MENU has an empty Functions list; each
  // fails in a different way.
  run.WriteFile("C:\\PKG\\NOID.JSON", R"({"Caption": "x"})");
  run.WriteFile("C:\\PKG\\BROKEN.JSON", "{\"ClassID\": ");
  run.WriteFile("C:\\PKG\\MENU.FUN", R"({"Functions": []})");
  run.Entry("NOID", Entry("METADATA", "%APP%", "%VXPRODUCT%", "NOID.JSON"));
  run.Entry("BROKEN", Entry("METADATA", "%APP%", "%VXPRODUCT%", "BROKEN.JSON"));
  run.Entry("MENU", Entry("FUNCTION", "%APP%", "%VXPRODUCT%", "MENU.FUN"));
  run.WriteList();

  // The component's messages are result lines; its false is a log line.
  run.Install("NOID");
  EXPECT_EQ(run.t.steps.ResultLines(),
            (Lines{"安装文件: NOID.JSON", "元数据缺少必需的项 ClassID"}));
  EXPECT_EQ(run.t.steps.Texts().back(), "元数据文件 C:\\Z5\\CLIENT\\NOID.JSON 发布失败！");
  // A false result is a failure of the run (status 1), not only a line.
  EXPECT_EQ(run.Failures(), 1);

  run.Forget();
  run.Install("MENU");
  EXPECT_EQ(run.t.steps.ResultLines(),
            (Lines{"安装文件: MENU.FUN", "主控台功能文件 C:\\PKG\\MENU.FUN 中没有功能"}));
  EXPECT_EQ(run.t.steps.Texts().back(), "主控台功能文件 C:\\Z5\\CLIENT\\MENU.FUN 发布失败！");
  EXPECT_EQ(run.Failures(), 1);

  // A file that is no metadata, and a component that is not there, end the entry.
  run.Forget();
  // BROKEN fails while parsing: the second result line starts with the target path, then the
  // quoted source path and "not valid JSON".
  run.Install("BROKEN");
  Lines lines = run.t.steps.ResultLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(
      lines[1].rfind("安装文件 C:\\Z5\\CLIENT\\BROKEN.JSON 时出现错误: \"C:\\PKG\\BROKEN.JSON\": "
                     "not valid JSON",
                     0),
      0u)
      << lines[1];
  EXPECT_EQ(run.Failures(), 1);
  {
    // The override removes the ClassDefineUpdate component from the factory; it lives in its own
    // block, so its lifetime ends at the closing brace.
    ComponentFactory::Override gone(run.t.factory, "Z5MClass.ClassDefineUpdate", nullptr);
    run.Forget();
    run.Install("NOID");
    lines = run.t.steps.ResultLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("安装文件 C:\\Z5\\CLIENT\\NOID.JSON 时出现错误: ", 0), 0u);
    EXPECT_NE(lines[1].find("Z5MClass.ClassDefineUpdate"), std::string::npos) << lines[1];
    EXPECT_EQ(run.Failures(), 1);
  }
  auto db = run.AccountSet();
  // After every failed attempt, no metadata and no functions were published and nothing was
  // recorded as changed.
  EXPECT_TRUE(PublishingStore(*db).Metadata().empty());
  EXPECT_TRUE(PublishingStore(*db).Functions().empty());
  EXPECT_FALSE(run.changed);
}

// An older archived copy is replaced silently, and a knowledge-base folder that cannot be made
// fails the run but still lets the file reach its target.
TEST(ClsFileFailures, TheKnowledgeBaseCopy) {
  InstallRun run;
  run.WriteFile("C:\\PKG\\A.TXT", "new");
  run.Entry("A", Entry("FILE", "%APP%", "%VXPRODUCT%", "A.TXT", {{"OverWrite", "2"}}));
  run.WriteList();

  // An older copy is replaced without a question or a log line, even read-only and newer.
  const std::string archived = std::string(kKnowledgeBase) + "\\A.TXT";
  run.MakeFolder(kKnowledgeBase);
  run.WriteFile(archived, "archived before");
  // The archived copy is made an hour newer than the package file and read-only, to show that
  // neither prevents it from being replaced.
  fs::last_write_time(run.Host(archived),
                      fs::last_write_time(run.Host("C:\\PKG\\A.TXT")) + std::chrono::hours(1));
  chmod(run.Host(archived).c_str(), 0444);
  run.Install("A");
  EXPECT_EQ(run.ReadFile(archived), "new");
  EXPECT_TRUE(run.t.ui.messages.empty());
  EXPECT_EQ(run.t.steps.ResultLines(),
            (Lines{"安装文件: A.TXT", "复制文件 C:\\PKG\\A.TXT 到 C:\\Z5\\CLIENT\\A.TXT"}));
  EXPECT_EQ(run.Failures(), 0);

  // A knowledge base that cannot be made is one line; the file is still installed.
  fs::remove(run.Host("C:\\Z5\\CLIENT\\A.TXT"));
  // A plain file put where the Z5PAV folder belongs means the knowledge-base folder cannot be
  // created beneath it.
  fs::remove_all(run.Host("C:\\Z5\\MIDDLEWARE\\Z5PAV"));
  run.WriteFile("C:\\Z5\\MIDDLEWARE\\Z5PAV", "a file where the folder belongs");
  run.Forget();
  run.Install("A");
  Lines lines = run.t.steps.ResultLines();
  // Three lines are expected: the heading, the archive error and the copy line that still follows
  // it.
  ASSERT_EQ(lines.size(), 3u) << lines[1];
  EXPECT_EQ(lines[1].rfind("拷贝文件 C:\\PKG\\A.TXT 时出现错误:", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("Z5PAV"), std::string::npos) << lines[1];
  EXPECT_EQ(run.Failures(), 1);
  EXPECT_EQ(run.ReadFile("C:\\Z5\\CLIENT\\A.TXT"), "new");
  const Lines scopes = run.Scopes();
  // The CopyFileToZ5PAV scope must end with status 1 exactly once, so the archive failure is
  // reported by that step alone.
  EXPECT_EQ(std::count(scopes.begin(), scopes.end(), "Z5PAVInstall.clsFile.CopyFileToZ5PAV 1"), 1);
}

// No name and an empty name both fall back to "Z5PAVIns" plus today's short date, another name is
// used as the folder itself, and a name with path parts is refused so that nothing is archived.
TEST(ClsFileFailures, ThePackageNameNamesTheKnowledgeBaseFolder) {
  struct Case {
    std::optional<std::string> packName;
    std::string folder;  // "" when nothing is archived
  } cases[] = {
      {std::nullopt, "Z5PAVIns" + DateTime::Now().ShortDateText()},
      {"", "Z5PAVIns" + DateTime::Now().ShortDateText()},
      {"OTHER", "OTHER"},
      {"..\\..\\CLIENT", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packName.value_or("(none)"));
    InstallRun run;
    // The common keys are reset in every case; PackName is added only when the case has one, so
    // the nullopt case tests a missing key.
    run.common = {{"Version", "QRA_5.0"}};
    if (c.packName) run.common.emplace_back("PackName", *c.packName);
    run.WriteFile("C:\\PKG\\A.TXT", "a");
    run.Entry("A", Entry("FILE", "%APP%", "%VXPRODUCT%", "A.TXT"));
    run.WriteList();
    run.Install("A");
    // FilesBelow gives paths relative to the folder with forward slashes, so an archived copy
    // shows up as "OTHER/A.TXT".
    const Lines archived = InstallRun::FilesBelow(run.Host("C:\\Z5\\MIDDLEWARE\\Z5PAV"));
    // The target install succeeds whatever the package name, even when archiving is refused.
    EXPECT_EQ(InstallRun::FilesBelow(run.Host("C:\\Z5\\CLIENT")), Lines{"A.TXT"});
    if (c.folder.empty()) {
      EXPECT_TRUE(archived.empty());
      EXPECT_EQ(run.t.steps.ResultLines().at(1),
                "拷贝文件 C:\\PKG\\A.TXT 时出现错误:名称“..\\..\\CLIENT”无效：只能是一个文件名，"
                "不能含有 \\、/、: 或 ..");
    } else {
      EXPECT_EQ(archived, Lines{c.folder + "/A.TXT"});
    }
  }
}

// Links that resolve inside the package are accepted: a relative file link, an absolute file link
// and a folder link, including for a record-only entry.
TEST(ClsFileFailures, LinksInsideThePackageKeepWorking) {
  InstallRun run;
  run.WriteFile("C:\\PKG\\BIN\\A.TXT", "a");
  run.MakeFolder("C:\\PKG\\FILES");
  const std::string pkg = run.Host(kPackageFolder);
  // R links to BIN/A.TXT relatively, S links to it by absolute path, and LIB links to the BIN
  // folder; each one resolves inside the package.
  ASSERT_EQ(symlink("../BIN/A.TXT", (pkg + "/FILES/R.TXT").c_str()), 0);
  ASSERT_EQ(symlink((pkg + "/BIN/A.TXT").c_str(), (pkg + "/FILES/S.TXT").c_str()), 0);
  ASSERT_EQ(symlink("BIN", (pkg + "/LIB").c_str()), 0);
  run.Entry("R", Entry("FILE", "%APP%\\FILES\\", "%VXPRODUCT%", "R.TXT"));
  run.Entry("S", Entry("FILE", "%APP%\\FILES\\", "%VXPRODUCT%", "S.TXT"));
  run.Entry("L", Entry("FILE", "%APP%\\LIB\\", "%VXPRODUCT%", "A.TXT"));
  // V installs the same linked S.TXT as a record-only entry (RegistedVBR), so the content stored
  // in the account set comes through the link.
  run.Entry("V",
            Entry("FILE", "%APP%\\FILES\\", "%VXPRODUCT%", "S.TXT", {{"RegistedVBR", "true"}}));
  run.WriteList();
  for (const char* entry : {"R", "S", "L", "V"}) {
    SCOPED_TRACE(entry);
    run.Forget();
    run.Install(entry);
    EXPECT_EQ(run.Failures(), 0) << run.t.steps.ResultLines().back();
  }
  for (const char* name : {"R.TXT", "S.TXT", "A.TXT"})
    EXPECT_EQ(run.ReadFile(std::string("C:\\Z5\\CLIENT\\") + name), "a") << name;
  // The recorded content of S.TXT is the single byte of the linked file, not anything about the
  // link itself.
  EXPECT_EQ(run.RecordedContent("S.TXT"), Variant(Bytes{'a'}));
}

// A 300-byte SourceName is cut to 254 bytes, a warning line is written first, and the entry then
// fails because the cut name does not exist in the package.
TEST(ClsFileFailures, AValueCutTo254BytesIsSaid) {
  InstallRun run;
  const std::string name(300, 'N');
  run.Entry("LONG", Entry("FILE", "%APP%", "%VXPRODUCT%", name));
  run.WriteList();
  run.Install("LONG");
  const std::string cut(254, 'N');
  EXPECT_EQ(run.t.steps.ResultLines(),
            (Lines{"SourceName 的值超过 254 字节，已被截断", "安装文件 C:\\Z5\\CLIENT\\" + cut +
                                                                 " 时出现错误: 源文件 C:\\PKG\\" +
                                                                 cut + " 不存在"}));
  EXPECT_EQ(run.Failures(), 1);
}

}  // namespace
}  // namespace z5::test
