// The demo package installed by the real z5pavinstall on a fresh demo machine, started through the
// link in its folder: the files at their targets, the knowledge base, the records, tables,
// metadata and functions in the account set, the component's install record and the install log.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "install_run_e2e.h"
#include "platform/path_function.h"

namespace z5::test {
namespace {

class DemoPackageE2E : public InstallRunE2E {
 protected:
  // Copies the demo package into the test folder, with `drop` taken out of its list, and links
  // the installer into it; returns the link.
  std::string DemoPackage(const std::string& drop) {
    const std::string folder = dir / "demo";
    std::filesystem::copy(std::string(Z5_SOURCE_DIR) + "/examples/demo-package", folder,
                          std::filesystem::copy_options::recursive);
    if (!drop.empty()) {
      std::string list = ReadText(folder + "/Z5PAVINSTALL.LST");
      const size_t at = list.find(drop);
      EXPECT_NE(at, std::string::npos) << drop;
      if (at != std::string::npos) list.erase(at, drop.size());
      WriteText(folder + "/Z5PAVINSTALL.LST", list);
    }
    const std::string link = folder + "/Z5PAVInstall";
    EXPECT_EQ(symlink(BinaryPath("z5pavinstall").c_str(), link.c_str()), 0);
    return link;
  }
  std::string PackageFile(const std::string& name) const {
    return ReadText(dir / ("demo/FILES/" + name));
  }
  std::vector<Row> Query(const std::string& sql) const {
    return OpenAccountSet("Database=sqlite:C:\\Z5\\ACCT\\DEMO.DB", *machine)->Query(sql);
  }
  // The texts of the rows, columns joined by "|".
  std::vector<std::string> Rows(const std::string& sql) const {
    std::vector<std::string> rows;
    for (const Row& row : Query(sql)) {
      std::string text;
      for (const Variant& v : row) text += (text.empty() ? "" : "|") + v.ToText();
      rows.push_back(text);
    }
    return rows;
  }
};

// A step that says something failed or was abandoned.
bool IsFailureStep(const std::string& step) {
  for (const char* word : {"出现错误", "出错", "失败", "放弃"})
    if (step.find(word) != std::string::npos) return true;
  return false;
}

TEST_F(DemoPackageE2E, TheDemoPackageInstallsEveryEntryButTheBrokenOne) {
  struct Case {
    const char* drop;  // taken out of the list
    int exit;
  } cases[] = {{"", 1}, {"File 14=BROKEN_ENTRY", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drop);
    Fresh();
    ProgramResult r = Install({}, {}, DemoPackage(c.drop));
    EXPECT_EQ(r.exitCode, c.exit) << r.err;
    EXPECT_EQ(r.out + r.err, "");

    // Plain files and the SQL script at their targets; published and record-only files are not
    // copied anywhere but the knowledge base.
    const std::string temp = AddBackslash(machine->Fact("Windows", "TempDir", ""));
    const std::pair<const char*, std::string> installed[] = {
        {"DEMOGUIDE.TXT", "C:\\Z5\\CLIENT\\DEMOGUIDE.TXT"},
        {"DEMOCLIENT.INI", "C:\\Z5\\CLIENT\\DEMOCLIENT.INI"},
        {"DEMO.HTM", "C:\\Z5\\WEB\\DEMO.HTM"},
        {"DEMOPAV.INI", "C:\\Z5\\PAV\\DEMOPAV.INI"},
        {"DEMONOTE.TXT", temp + "Z5DEMONOTE.TXT"},
        {"DEMO_ORDERS.SQL", "C:\\Z5\\MIDDLEWARE\\DEMO_ORDERS.SQL"},
        {"Z5DEMOSVR.DLL", "C:\\Z5\\MIDDLEWARE\\Z5DEMOSVR.DLL"},
    };
    for (const auto& [name, target] : installed)
      EXPECT_EQ(ReadText(Host(target)), PackageFile(name)) << target;
    for (const std::string& target : std::vector<std::string>{
             "C:\\Z5\\MIDDLEWARE\\DEMO_ORDER.JSON", "C:\\Z5\\CLIENT\\DEMO.FUN",
             machine->Fact("Windows", "SystemDir", "") + "\\DEMOCTL.OCX", temp + "NOSUCHFILE.TXT"})
      EXPECT_FALSE(HostExists(Host(target))) << target;
    EXPECT_FALSE(HostExists(dir / "demo/DEMOREPORT.RPT"));

    // The knowledge base keeps the list and every installed file under its target name.
    const std::string kb = "C:\\Z5\\MIDDLEWARE\\Z5PAV\\DemoPack\\";
    EXPECT_EQ(ReadText(Host(kb + "Z5PAVINSTALL.LST")), ReadText(dir / "demo/Z5PAVINSTALL.LST"));
    for (const auto& [name, target] : installed)
      EXPECT_EQ(ReadText(Host(kb + GetFileName(target))), PackageFile(name)) << name;
    for (const char* name : {"DEMO_ORDER.JSON", "DEMO.FUN", "DEMOREPORT.RPT", "DEMOCTL.OCX"})
      EXPECT_EQ(ReadText(Host(kb + name)), PackageFile(name)) << name;
    EXPECT_FALSE(HostExists(Host(kb + "NOSUCHFILE.TXT")));

    // The package and its recorded files, with their bytes.
    EXPECT_EQ(Rows("SELECT name, version FROM z5pav_packages"),
              std::vector<std::string>{"DemoPack|QRA_5.0"});
    const std::vector<Row> files = Query(
        "SELECT f.file_name, f.target_path, f.setup_type, f.com_package_name, f.content "
        "FROM z5pav_files f JOIN z5pav_packages p ON p.id = f.package_id ORDER BY f.file_name");
    const char* recorded[][4] = {{"DEMOCTL.OCX", "%SYSTEM%\\", "SelfRegisted", ""},
                                 {"DEMOREPORT.RPT", "%APP%\\", "VBR", ""},
                                 {"Z5DEMOSVR.DLL", "%VXMIDDLEWARE%\\", "COM", "Z5Middleware"}};
    ASSERT_EQ(files.size(), std::size(recorded));
    for (size_t i = 0; i < files.size(); ++i) {
      for (size_t k = 0; k < 4; ++k) EXPECT_EQ(files[i][k].ToText(), recorded[i][k]);
      ASSERT_TRUE(files[i][4].IsBytes());
      const Bytes& content = files[i][4].Get<Bytes>();
      EXPECT_EQ(std::string(content.begin(), content.end()), PackageFile(recorded[i][0]));
    }

    // What the script, the metadata and the function file put into the account set.
    EXPECT_EQ(Rows("SELECT order_no, customer FROM demo_orders ORDER BY order_no"),
              (std::vector<std::string>{"D-0001|Northwind Trading", "D-0002|Harbour Supplies",
                                        "D-0003|Lakeside Foods"}));
    EXPECT_EQ(Rows("SELECT outcome, batch_count, user_name FROM z5_batch_history"),
              std::vector<std::string>{"succeeded|5|DEMO"});
    EXPECT_EQ(Rows("SELECT class_id, caption, version, published_by FROM z5_class_metadata"),
              std::vector<std::string>{"DEMO_ORDER|演示订单|1|DEMO"});
    EXPECT_EQ(Rows("SELECT function_id, caption, command, parent_id, sort_order, source_file "
                   "FROM z5_console_functions ORDER BY function_id"),
              (std::vector<std::string>{"DEMO.GUIDE|Demo guide|DEMOGUIDE.TXT||0|DEMO.FUN",
                                        "DEMO.ORDERS|演示订单|DEMO_ORDER||0|DEMO.FUN"}));

    // The component's install record.
    ProfileStore profiles;
    clsINI ini(*machine, profiles);
    ini.Filename("C:\\Z5\\MIDDLEWARE\\PAVInsCOM.ini");
    ini.Default("");
    ini.SectionKey("Common");
    ini.ValueKey("SerialNO");
    EXPECT_EQ(ini.Value(), "DEMO-0001");
    ini.SectionKey("Z5DEMOSVR.DLL");
    ini.ValueKey("FileDatetime");
    EXPECT_FALSE(ini.Value().empty());

    // The log: the broken entry is read, then fails as its only failure.
    std::vector<std::string> failures;
    const std::vector<std::string> steps = LogSections().at(0).Steps();
    for (const std::string& step : steps)
      if (IsFailureStep(step)) failures.push_back(step);
    const bool broken = c.exit == 1;
    EXPECT_EQ(std::find(steps.begin(), steps.end(), "读取 [ BROKEN_ENTRY ]") != steps.end(),
              broken);
    if (broken) {
      // The package folder keeps its letter case: only what the list writes is upper-cased.
      const std::string source = Machine::ToWindows(dir / "demo") + "\\FILES\\NOSUCHFILE.TXT";
      EXPECT_EQ(failures, std::vector<std::string>{"安装文件 " + temp + "NOSUCHFILE.TXT" +
                                                   " 时出现错误: 源文件 " + source + " 不存在"});
    } else {
      EXPECT_EQ(failures, std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace z5::test
