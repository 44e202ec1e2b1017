// clsFile's installation of server components: the failures of the component path, each one
// result line, and the install record file "PAVInsCOM.ini" that follows the middleware
// installation's identifier.
#include <gtest/gtest.h>

#include <filesystem>

#include "components/component_catalog_store.h"
#include "deploy/install_run.h"
#include "platform/host_access.h"
#include "platform/host_files.h"
#include "platform/text.h"

namespace z5::test {
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

constexpr const char* kTarget = "C:\\Z5\\MIDDLEWARE\\Z5DEMOSVR.DLL";
constexpr const char* kRecordFile = "C:\\Z5\\MIDDLEWARE\\PAVInsCOM.ini";

// These tests stop the machine's first DLLHOST.EXE, so they take turns with every other test that
// starts such processes.
class ComponentTest : public ::testing::Test {
 protected:
  ComponentTest() : turn_(HostPathText(fs::temp_directory_path() / "z5-dllhost-processes")) {}

  static Keys Component(const std::string& name, Keys more = {}) {
    Keys keys = {{"SetupType", "FILE"}, {"SourcePath", "%APP%"}, {"TargetPath", "%VXMIDDLEWARE%"},
                 {"SourceName", name},  {"RegistedCOM", "TRUE"}, {"OverWrite", "1"}};
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
  }

  // The install record file's sections and keys, as "SECTION|key=value".
  static Lines RecordLines(InstallRun& run) {
    clsINI ini(run.ctx);
    ini.Filename(kRecordFile);
    std::vector<std::string> sections, keys, values;
    int32_t count = 0;
    ini.GetAllSectionNames(sections, count);
    Lines out;
    for (const std::string& section : sections) {
      ini.SectionKey(section);
      ini.ReadSection(keys, values, count);
      for (size_t i = 0; i < keys.size(); ++i)
        out.push_back(section + "|" + keys[i] + "=" + values[i]);
    }
    return out;
  }

  static std::string Modified(InstallRun& run, const std::string& path) {
    DateTime t;
    EXPECT_TRUE(run.ctx.files.FileDateTime(path, t));
    return t.GeneralText();
  }

 private:
  HostFileLock turn_;
};

TEST_F(ComponentTest, EveryFailureOfTheComponentPathIsOneLine) {
  InstallRun run;
  run.WriteFile(std::string(kMiddleware) + "\\VOZIDUVAZI.REV",
                "[Packages]\r\nPackage1=Z5Middleware\r\nPackage2=Ghost\r\n"
                "[Z5Middleware]\r\nFile1=Z5DEMOSVR.DLL\r\n[Ghost]\r\nFile1=GHOST.DLL\r\n");
  for (const char* name : {"Z5DEMOSVR.DLL", "NOPACK.DLL", "GHOST.DLL"})
    run.WriteFile(std::string("C:\\PKG\\") + name, name);
  run.Entry("COM", Component("Z5DEMOSVR.DLL"));
  run.Entry("NOPACK", Component("NOPACK.DLL"));
  run.Entry("GHOST", Component("GHOST.DLL"));
  run.WriteList();
  const std::string failed = std::string("安装文件 ") + kTarget + " 时出现错误: ";
  const Lines nothingTouched = InstallRun::FilesBelow(run.Host(kMiddleware));

  {
    // A system that is not of the NT family.
    run.SetRegistryText("SYSTEM\\CurrentControlSet\\Control\\ProductOptions", "ProductType", "");
    run.Forget();
    run.Install("COM");
    EXPECT_EQ(
        run.t.steps.ResultLines(),
        (Lines{"安装文件: Z5DEMOSVR.DLL", failed + "当前操作系统不支持 COM+，无法注册 COM+ 文件"}));
    run.SetRegistryText("SYSTEM\\CurrentControlSet\\Control\\ProductOptions", "ProductType",
                        "ServerNT");
  }
  {
    // No component catalog to be had.
    ComponentFactory::Override noCatalog(run.t.factory, "ComAdmin.COMAdminCatalog", nullptr);
    run.Forget();
    run.Install("COM");
    EXPECT_EQ(run.t.steps.ResultLines(),
              (Lines{"安装文件: Z5DEMOSVR.DLL",
                     failed + "获得 COM+ 对象时错误。当前用户没有操作系统 COM+ 系统管理员权限，"
                              "无法注册 COM+ 文件"}));
  }
  run.Forget();
  run.Install("NOPACK");
  EXPECT_EQ(run.t.steps.ResultLines(),
            (Lines{"安装文件: NOPACK.DLL",
                   "安装文件 C:\\Z5\\MIDDLEWARE\\NOPACK.DLL 时出现错误: "
                   "没有获得当前 COM+ 组件所在的包名称，无法注册 COM+ 文件"}));
  EXPECT_EQ(run.Scopes().at(1), "Z5PAVInstall.clsFile.Install 1");
  // None of them touched the middleware folder.
  EXPECT_EQ(InstallRun::FilesBelow(run.Host(kMiddleware)), nothingTouched);

  // A package that the catalog does not have: copied, archived and recorded, but not registered.
  run.Forget();
  run.Install("GHOST");
  Lines lines = run.t.steps.ResultLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "安装文件: GHOST.DLL");
  EXPECT_EQ(lines[1].rfind("注册 COM+ 组件: C:\\Z5\\MIDDLEWARE\\GHOST.DLL 时出现错误: ", 0), 0u)
      << lines[1];
  EXPECT_EQ(lines[2], "安装文件 C:\\Z5\\MIDDLEWARE\\GHOST.DLL 时出现错误: 注册 COM+ 文件失败");
  EXPECT_EQ(run.ReadFile("C:\\Z5\\MIDDLEWARE\\GHOST.DLL"), "GHOST.DLL");
  EXPECT_EQ(run.ReadFile(std::string(kKnowledgeBase) + "\\GHOST.DLL"), "GHOST.DLL");
  ASSERT_EQ(run.RecordedFiles().size(), 1u);
  EXPECT_EQ(run.RecordedFiles()[0].comPackageName, "Ghost");
  EXPECT_FALSE(run.Exists(kRecordFile));
}

TEST_F(ComponentTest, TheInstallRecordFileFollowsTheMiddlewareInstallation) {
  InstallRun run;
  run.WriteFile("C:\\PKG\\Z5DEMOSVR.DLL", "server");
  run.Entry("COM", Component("Z5DEMOSVR.DLL"));
  run.WriteList();
  const std::string current = "Z5DEMOSVR.DLL|FileDatetime=";
  const std::string older =
      "[Common]\r\nSerialNO=%1\r\n[OLD.DLL]\r\nFileDatetime=2020-01-01 00:00:00\r\n";
  struct Case {
    std::optional<std::string> serialBefore;  // the file's identifier before (none: no file)
    std::optional<std::string> registry;      // the middleware's identifier (none: no value)
    Lines after;                              // without the current file's line
  } cases[] = {
      {std::nullopt, "DEMO-0001", {"Common|SerialNO=DEMO-0001"}},
      // The same installation in another letter case: the file stays as it was.
      {"demo-0001",
       "DEMO-0001",
       {"Common|SerialNO=demo-0001", "OLD.DLL|FileDatetime=2020-01-01 00:00:00"}},
      // Another installation's file is discarded.
      {"OTHER-9", "DEMO-0001", {"Common|SerialNO=DEMO-0001"}},
      {"OTHER-9", std::nullopt, {"Common|SerialNO="}},
      {"", "DEMO-0001", {"Common|SerialNO=DEMO-0001", "OLD.DLL|FileDatetime=2020-01-01 00:00:00"}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    fs::remove(run.Host(kRecordFile));
    if (c.serialBefore) run.WriteFile(kRecordFile, ReplaceAll(older, "%1", *c.serialBefore));
    clsRegistry reg(run.t.machine.Get());
    reg.ClassKey(regroot::kLocalMachine);
    reg.SectionKey("SOFTWARE\\VORANTE\\VXMIDDLEWARE\\QRA");
    reg.ValueKey("SerialNO");
    if (c.registry)
      run.SetRegistryText("SOFTWARE\\VORANTE\\VXMIDDLEWARE\\QRA", "SerialNO", *c.registry);
    else
      reg.DeleteValue();
    run.Forget();
    run.Install("COM");
    Lines expected = c.after;
    // A new install of the same file replaces its section's value.
    expected.push_back(current + Modified(run, kTarget));
    EXPECT_EQ(RecordLines(run), expected);
    EXPECT_EQ(run.t.steps.ResultLines(), Lines{"安装文件: Z5DEMOSVR.DLL"});
  }

  // A record file that cannot be written is one line; the component stays registered.
  fs::last_write_time(run.Host("C:\\PKG\\Z5DEMOSVR.DLL"),
                      fs::last_write_time(run.Host(kTarget)) - std::chrono::hours(24));
  fs::permissions(HostFsPath(run.Host(kRecordFile)),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  run.Forget();
  run.Install("COM");
  Lines lines = run.t.steps.ResultLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].rfind("写安装文件 Z5DEMOSVR.DLL 的配置信息出错，原因: ", 0), 0u) << lines[1];
  EXPECT_EQ(run.t.steps.Texts().back(), std::string("安装文件 ") + kTarget + " 完成");
  EXPECT_EQ(run.Scopes().back(), "Z5PAVInstall.clsFile.WriteInsIni 1");
}

TEST_F(ComponentTest, TheEditionQrcKeepsItsIdentifierInTheMiddlewaresOwnKey) {
  InstallRun run("QRC");
  run.SetRegistryText("SOFTWARE\\VORANTE\\VXMIDDLEWARE", "SerialNO", "QRC-0007");
  run.WriteFile("C:\\PKG\\Z5DEMOSVR.DLL", "server");
  run.Entry("COM", Component("Z5DEMOSVR.DLL"));
  run.WriteList();
  run.Install("COM");
  EXPECT_EQ(RecordLines(run), (Lines{"Common|SerialNO=QRC-0007",
                                     "Z5DEMOSVR.DLL|FileDatetime=" + Modified(run, kTarget)}));
}

}  // namespace
}  // namespace z5::test
