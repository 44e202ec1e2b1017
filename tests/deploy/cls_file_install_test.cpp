// clsFile::Install on a demo middleware: every setup type and flag combination with what each
// leaves behind (installed files, knowledge-base copies, records in the account set with the
// files' bytes, published metadata and functions, tables made by SQL scripts, registered
// components, the install record file), the install log and result lines, and the failures of
// each path.
#include <gtest/gtest.h>

#include <filesystem>

#include "components/batch_history.h"
#include "components/component_catalog_store.h"
#include "components/publishing_store.h"
#include "deploy/install_run.h"
#include "platform/host_access.h"
#include "platform/host_files.h"
#include "platform/text.h"

namespace z5::test {
namespace {

using Steps = std::vector<std::pair<std::string, bool>>;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// The trailing backslash lets file names be appended straight onto kBin.
constexpr const char* kBin = "C:\\Z5\\MIDDLEWARE\\BIN\\";

// Tests that register components stop the machine's first DLLHOST.EXE, so they take turns with
// every other test that starts such processes.
class ComponentTurn {
 public:
  ComponentTurn() : lock_(HostPathText(fs::temp_directory_path() / "z5-dllhost-processes")) {}

 private:
  HostFileLock lock_;
};

// Source and target are fixed here, so SourceName is always keys[3], which the tests read by
// position.
Keys Entry(const std::string& type, const std::string& name, Keys flags = {}) {
  Keys keys = {{"SetupType", type},
               {"SourcePath", "%APP%"},
               {"TargetPath", "%VXMIDDLEWARE%\\BIN\\"},
               {"SourceName", name}};
  keys.insert(keys.end(), flags.begin(), flags.end());
  return keys;
}

// The package's files in the component catalog's package of that name.
Lines CatalogFiles(const Machine& machine, const std::string& package) {
  Lines files;
  for (const CatalogPackage& p : ComponentCatalogStore(machine).Load())
    if (p.Name == package)
      for (const CatalogComponent& c : p.Components) files.push_back(c.Dll);
  return files;
}

// The sections of a profile file and the keys of each, as "SECTION|key=value".
Lines ProfileLines(InstallRun& run, const std::string& path) {
  clsINI ini(run.ctx);
  ini.Filename(path);
  std::vector<std::string> sections;
  int32_t count = 0;
  ini.GetAllSectionNames(sections, count);
  Lines out;
  for (const std::string& section : sections) {
    ini.SectionKey(section);
    std::vector<std::string> keys, values;
    ini.ReadSection(keys, values, count);
    // Values are indexed by the key position, so the two vectors must be the same length.
    for (size_t i = 0; i < keys.size(); ++i)
      out.push_back(section + "|" + keys[i] + "=" + values[i]);
  }
  return out;
}

// The last-modified time of a file as the install record file writes it.
std::string TimeText(InstallRun& run, const std::string& path) {
  DateTime modified;
  // A date that cannot be read fails the test through EXPECT, yet a text is still returned from
  // the default DateTime.
  EXPECT_TRUE(run.ctx.files.FileDateTime(path, modified)) << path;
  return modified.GeneralText();
}

// Ten entries cover every setup type and flag mix in one run, then check targets, archives,
// records, registration, the install record file, publishing and SQL tables.
TEST(ClsFileInstall, EverySetupTypeAndFlagCombination) {
  ComponentTurn turn;
  InstallRun run;
  run.MakeFolder(kBin);
  // The content starts with "MZ" and holds all 256 byte values, including zero, so any byte that
  // is lost or converted would show.
  std::string binary = "MZ";
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
  // atTarget and archived say whether the file is left at its target and in the knowledge base;
  // recordedAs is the setup type stored in the account set record.
  struct Case {
    std::string section;
    Keys keys;
    std::string content;
    bool atTarget, archived;
    std::string recordedAs;  // "" not recorded
  } cases[] = {
      {"PLAIN", Entry("FILE", "plain.txt"), "plain", true, true, ""},
      {"SELF", Entry("FILE", "self.dll", {{"SelfRegisted", "true"}}), binary + "s", false, true,
       "SelfRegisted"},
      {"VBR", Entry("FILE", "vbr.dll", {{"RegistedVBR", "true"}, {"SelfRegisted", "true"}}),
       binary + "v", false, true, "VBR"},
      {"VBRCOM", Entry("FILE", "vbrcom.dll", {{"RegistedVBR", "true"}, {"RegistedCOM", "true"}}),
       "vbrcom", false, false, "VBR"},
      {"COM", Entry("FILE", "z5demosvr.dll", {{"RegistedCOM", "true"}}), binary + "c", true, true,
       "COM"},
      {"COMSELF",
       Entry("FILE", "extra.dll",
             {{"RegistedCOM", "true"}, {"SelfRegisted", "true"}, {"ComPackName", "Z5Middleware"}}),
       "extra", true, true, "COM"},
      {"META", Entry("METADATA", "order.json"), R"({"ClassID": "SAL_ORDER", "Caption": "订单"})",
       false, true, ""},
      {"METACOM", Entry("METADATA", "item.json", {{"RegistedCOM", "true"}}),
       R"({"ClassID": "SAL_ITEM"})", false, false, ""},
      {"FUNC", Entry("FUNCTION", "menu.fun"),
       R"({"Functions": [{"ID": "SAL", "Caption": "销售", "Command": "menu"}]})", false, true, ""},
      {"SQL", Entry("SQLFILE", "schema.sql"),
       "CREATE TABLE sal_order (no INTEGER, name TEXT)\r\ngo\r\n"
       "INSERT INTO sal_order VALUES (1, '订单');\r\nINSERT INTO sal_order VALUES (2, 'b')\r\n  GO "
       " \r\n",
       true, true, ""},
  };
  for (const Case& c : cases) {
    // keys[3] is SourceName; upper-casing it gives the name used in the package, at the target and
    // in the records.
    const std::string name = UCase(c.keys[3].second);
    // The script is in the machine's code page, as package authors write it.
    run.WriteFile("C:\\PKG\\" + name, c.section == "SQL"
                                          ? run.t.machine.Get().Ansi().FromUtf8(c.content).Text
                                          : c.content);
    run.Entry(c.section, c.keys);
  }
  run.WriteList();
  // No Forget between installs, so result lines and log steps add up in case order.
  for (const Case& c : cases) run.Install(c.section);

  EXPECT_EQ(run.t.steps.ResultLines(),
            (Lines{"安装文件: PLAIN.TXT",
                   "复制文件 C:\\PKG\\PLAIN.TXT 到 C:\\Z5\\MIDDLEWARE\\BIN\\PLAIN.TXT",
                   "安装文件: SELF.DLL", "安装文件: VBR.DLL", "安装文件: VBRCOM.DLL",
                   "安装文件: Z5DEMOSVR.DLL", "安装文件: EXTRA.DLL", "安装文件: ORDER.JSON",
                   "新增元数据 SAL_ORDER", "安装文件: ITEM.JSON", "新增元数据 SAL_ITEM",
                   "安装文件: MENU.FUN", "新增主控台功能 SAL", "安装文件: SCHEMA.SQL",
                   "复制文件 C:\\PKG\\SCHEMA.SQL 到 C:\\Z5\\MIDDLEWARE\\BIN\\SCHEMA.SQL"}));
  Lines log = run.t.steps.Texts();
  // Each line must appear exactly once; the COM copy line ends in a space, unlike the result-line
  // form.
  for (const char* line :
       {"元数据文件 C:\\Z5\\MIDDLEWARE\\BIN\\ORDER.JSON 发布到账套 DEMO 成功！",
        "主控台功能文件 C:\\Z5\\MIDDLEWARE\\BIN\\MENU.FUN 发布到账套 DEMO 成功！",
        "注册 COM+ 组件: C:\\Z5\\MIDDLEWARE\\BIN\\Z5DEMOSVR.DLL",
        "复制文件 C:\\PKG\\Z5DEMOSVR.DLL 到 C:\\Z5\\MIDDLEWARE\\BIN\\Z5DEMOSVR.DLL ",
        "安装文件 C:\\Z5\\MIDDLEWARE\\BIN\\Z5DEMOSVR.DLL 完成",
        "安装文件 C:\\Z5\\MIDDLEWARE\\BIN\\SCHEMA.SQL 完成"})
    EXPECT_EQ(std::count(log.begin(), log.end(), line), 1) << line;

  // Files at their targets and in the knowledge base, exactly as in the package.
  std::vector<FileRow> records = run.RecordedFiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    const std::string name = UCase(c.keys[3].second);
    const std::string packaged = run.ReadFile("C:\\PKG\\" + name);
    EXPECT_EQ(run.Exists(kBin + name), c.atTarget);
    if (c.atTarget) {
      EXPECT_EQ(run.ReadFile(kBin + name), packaged);
    }
    const std::string archived = std::string(kKnowledgeBase) + "\\" + name;
    EXPECT_EQ(run.Exists(archived), c.archived);
    if (c.archived) {
      EXPECT_EQ(run.ReadFile(archived), packaged);
    }
    auto row = std::find_if(records.begin(), records.end(),
                            [&](const FileRow& r) { return r.fileName == name; });
    // A record exists exactly when recordedAs is set; ASSERT ends this case's checks if that
    // fails.
    ASSERT_EQ(row != records.end(), !c.recordedAs.empty());
    if (row == records.end()) continue;
    EXPECT_EQ(row->setupType, c.recordedAs);
    EXPECT_EQ(row->targetPath, "%VXMIDDLEWARE%\\BIN\\");
    // Both COM rows expect Z5Middleware, including z5demosvr.dll, whose entry has no ComPackName
    // key.
    EXPECT_EQ(row->comPackageName, c.recordedAs == "COM" ? "Z5Middleware" : "");
    std::optional<Variant> bytes = run.RecordedContent(name);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, Variant(Bytes(packaged.begin(), packaged.end())));
  }

  // Registered components, the install record file and what was published.
  EXPECT_EQ(CatalogFiles(run.t.machine.Get(), "Z5Middleware"),
            (Lines{std::string(kBin) + "Z5DEMOSVR.DLL", std::string(kBin) + "EXTRA.DLL"}));
  // The record file holds the Common serial number, then one section per COM-registered file with
  // its last-modified time.
  EXPECT_EQ(
      ProfileLines(run, std::string(kMiddleware) + "\\PAVInsCOM.ini"),
      (Lines{"Common|SerialNO=DEMO-0001",
             "Z5DEMOSVR.DLL|FileDatetime=" + TimeText(run, kBin + std::string("Z5DEMOSVR.DLL")),
             "EXTRA.DLL|FileDatetime=" + TimeText(run, kBin + std::string("EXTRA.DLL"))}));
  auto db = run.AccountSet();
  PublishingStore published(*db);
  ASSERT_EQ(published.Metadata().size(), 2u);
  EXPECT_EQ(published.Metadata()[1].classId, "SAL_ORDER");
  EXPECT_EQ(published.Metadata()[1].caption, "订单");
  EXPECT_EQ(published.Metadata()[1].publishedBy, "DEMO");
  ASSERT_EQ(published.Functions().size(), 1u);
  EXPECT_EQ(published.Functions()[0].caption, "销售");
  ASSERT_TRUE(run.changed);
  // Change entries follow install order: both classes, then the function.
  EXPECT_EQ(
      run.changed->Entries(),
      (std::vector<std::pair<std::string, Variant>>{
          {"Class:SAL_ORDER", "added"}, {"Class:SAL_ITEM", "added"}, {"Function:SAL", "added"}}));
  // Two rows show that a semicolon-ended statement and a GO line with surrounding spaces both
  // split batches correctly.
  std::vector<Row> rows = db->Query("SELECT no, name FROM sal_order ORDER BY no");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1], Variant("订单"));

  // Every Install ended normally.
  for (const std::string& scope : run.Scopes()) {
    if (scope.rfind("Z5PAVInstall.clsFile.Install ", 0) == 0) {
      EXPECT_EQ(scope, "Z5PAVInstall.clsFile.Install 0");
    }
  }
}

TEST(ClsFileInstall, AComponentWhoseCopyIsDeclinedIsArchivedRecordedAndRegisteredFromItsTarget) {
  ComponentTurn turn;
  InstallRun run;
  run.MakeFolder(kBin);
  run.WriteFile("C:\\PKG\\Z5DEMOSVR.DLL", "new");
  run.WriteFile(std::string(kBin) + "Z5DEMOSVR.DLL", "in place");
  run.Entry("COM", Entry("FILE", "Z5DEMOSVR.DLL", {{"RegistedCOM", "True"}}));
  run.WriteList();
  // The queued kNo answers the overwrite question, so the copy is declined while unregistering and
  // registering still run on the existing target.
  run.t.ui.answers.push_back(msgbox::kNo);
  run.Install("COM");

  const std::string target = std::string(kBin) + "Z5DEMOSVR.DLL";
  // Only the last six steps are compared; the bool marks the one that is a result line.
  EXPECT_EQ(Steps(run.t.steps.steps.end() - 6, run.t.steps.steps.end()),
            (Steps{{"安装文件: Z5DEMOSVR.DLL", true},
                   {"获得操作系统 COM+ 对象成功", false},
                   {"反注册 COM+ 组件: " + target, false},
                   {"目标文件已存在，用户选择不覆盖原文件。复制放弃", false},
                   {"注册 COM+ 组件: " + target, false},
                   {"安装文件 " + target + " 完成", false}}));
  EXPECT_EQ(run.ReadFile(target), "in place");
  // The archive and the record hold the bytes already at the target, not the package's new bytes.
  EXPECT_EQ(run.ReadFile(std::string(kKnowledgeBase) + "\\Z5DEMOSVR.DLL"), "in place");
  EXPECT_EQ(run.RecordedContent("Z5DEMOSVR.DLL"),
            Variant(Bytes{'i', 'n', ' ', 'p', 'l', 'a', 'c', 'e'}));
  EXPECT_EQ(CatalogFiles(run.t.machine.Get(), "Z5Middleware"), Lines{target});
}

TEST(ClsFileInstall, EveryPlaceholderNamesItsFolder) {
  InstallRun run;
  // These values are the folders that the %Z5NETSITE% and %Z5NETCLIENT% cases expect.
  run.productPaths[4] = "C:\\Z5\\NETSITE\\";  // a closing backslash is not doubled
  run.productPaths[5] = "C:\\Z5\\NETCLIENT";
  const std::pair<const char*, const char*> cases[] = {
      {"%app%", "C:\\PKG"},
      {"%VXMIDDLEWARE%", "C:\\Z5\\MIDDLEWARE"},
      {"%VXPRODUCT%", "C:\\Z5\\CLIENT"},
      {"%VXWEBSERVER%", "C:\\Z5\\WEB"},
      {"%VXPAV%", "C:\\Z5\\PAV"},
      {"%COMMON%", "C:\\Program Files\\Common Files"},
      {"%PROGRAM%", "C:\\Program Files"},
      {"%SYSTEM%", "C:\\Windows\\system32"},
      {"%WINDOWS%", "C:\\Windows"},
      {"%TEMP%", "C:\\Windows\\Temp"},
      {"%Z5NETSITE%", "C:\\Z5\\NETSITE"},
      {"%Z5NETCLIENT%", "C:\\Z5\\NETCLIENT"},
  };
  run.WriteFile("C:\\PKG\\A.TXT", "a");
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The folders are created as "SUB" while targets say "\sub", so the resolved path must match
    // the existing folder regardless of case.
    run.MakeFolder(std::string(cases[i].second) + "\\SUB");
    run.Entry("E" + std::to_string(i), {{"SetupType", "FILE"},
                                        {"SourcePath", "%APP%\\"},
                                        {"TargetPath", std::string(cases[i].first) + "\\sub"},
                                        {"SourceName", "A.TXT"},
                                        {"OverWrite", "1"}});
  }
  run.WriteList();
  for (size_t i = 0; i < std::size(cases); ++i) {
    run.Forget();
    run.Install("E" + std::to_string(i));
    const std::string target = std::string(cases[i].second) + "\\SUB\\A.TXT";
    // The last log line names the fully resolved target.
    EXPECT_EQ(run.t.steps.Texts().back(), "安装文件 " + target + " 完成") << cases[i].first;
    EXPECT_EQ(run.ReadFile(target), "a") << cases[i].first;
  }
}

}  // namespace
}  // namespace z5::test
