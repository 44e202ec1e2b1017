// z5machine preview: the demo package installed on a throw-away copy of a demo machine. The
// changes are listed, the exit status is the installer's, and the real machine is byte for byte
// the same afterwards: every file and folder with its content, permission bits and time, the
// account set among them.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace z5::test {
namespace {

namespace fs = std::filesystem;

// Every entry of a tree: its kind, permission bits, time and (for a file) content.
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    EXPECT_EQ(lstat(e.path().c_str(), &st), 0) << e.path();
    std::string facts = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                        std::to_string(st.st_mtim.tv_nsec);
    if (S_ISREG(st.st_mode)) facts += " " + ReadText(e.path().string());
    tree[fs::relative(e.path(), root).string()] = facts;
  }
  return tree;
}

class Z5MachinePreview : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Z5({"init", dir / "m", "--demo"}).exitCode, 0);
    fs::copy(std::string(Z5_SOURCE_DIR) + "/examples/demo-package", dir / "demo",
             fs::copy_options::recursive);
  }
  ProgramResult Z5(const std::vector<std::string>& args) {
    return RunProgram(BinaryPath("z5machine"), args,
                      {{"Z5_MACHINE", dir / "m"}, {"Z5_ANSWER", ""}, {"TMPDIR", dir / "tmp"}});
  }
  TempDir dir;
};

TEST_F(Z5MachinePreview, ListsTheChangesAndLeavesTheMachineAsItWas) {
  fs::create_directories(dir / "tmp");
  const std::map<std::string, std::string> before = Tree(dir / "m");
  ProgramResult r = Z5({"preview", dir / "demo/Z5PAVINSTALL.LST", "--report", dir / "run.json"});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;  // the demo package's broken entry
  for (const char* line :
       {"Files added:\n", "  C:\\Z5\\CLIENT\\DEMOGUIDE.TXT (",
        "  C:\\Z5\\MIDDLEWARE\\Z5DEMOSVR.DLL (", "Account set C:\\Z5\\ACCT\\DEMO.DB:\n",
        "  table created: demo_orders\n", "  rows added to demo_orders: 3\n",
        "  package record added: DemoPack (version QRA_5.0",
        "  file record added: DemoPack\\Z5DEMOSVR.DLL (COM, ", "Install log: section [",
        "Exit status 1: the walk ended, but something failed"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  EXPECT_EQ(r.out.find("machine.ini"), std::string::npos) << r.out;

  // The real machine: the same tree, byte for byte; the work folder is gone.
  EXPECT_EQ(Tree(dir / "m"), before);
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  nlohmann::json report = nlohmann::json::parse(ReadText(dir / "run.json"));
  EXPECT_EQ(report["exit"]["status"], 1);

  // As JSON, and a second preview finds the same, since the first changed nothing.
  r = Z5({"preview", dir / "demo/Z5PAVINSTALL.LST", "--json"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  nlohmann::json changes = nlohmann::json::parse(r.out)["changes"];
  EXPECT_TRUE(changes["files"]["replaced"].empty()) << changes["files"].dump(1);
  bool guide = false;
  for (const auto& f : changes["files"]["added"])
    guide = guide || f["path"] == "C:\\Z5\\CLIENT\\DEMOGUIDE.TXT";
  EXPECT_TRUE(guide) << changes["files"].dump(1);
  EXPECT_EQ(changes["accountSet"]["rowsAdded"]["z5pav_packages"], 1);
  EXPECT_EQ(Tree(dir / "m"), before);
}

TEST_F(Z5MachinePreview, ShowsWhatAnInstalledMachineWouldKeepAndReplace) {
  // Installed once for real: a preview of the same package replaces and keeps.
  ASSERT_EQ(
      std::system(
          ("ln -s " + BinaryPath("z5pavinstall") + " " + (dir / "demo/Z5PAVInstall")).c_str()),
      0);
  ProgramResult installed =
      RunProgram(dir / "demo/Z5PAVInstall", {}, {{"Z5_MACHINE", dir / "m"}, {"Z5_UI", "silent"}});
  ASSERT_EQ(installed.exitCode, 1) << installed.err;
  fs::create_directories(dir / "tmp");
  const std::map<std::string, std::string> before = Tree(dir / "m");
  ProgramResult r = Z5({"preview", dir / "demo/Z5PAVINSTALL.LST", "--json"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  nlohmann::json files = nlohmann::json::parse(r.out)["changes"]["files"];
  ASSERT_FALSE(files["kept"].empty()) << files.dump(1);
  EXPECT_EQ(files["kept"][0]["path"], "C:\\Z5\\CLIENT\\DEMOGUIDE.TXT");
  EXPECT_EQ(files["kept"][0]["entry"], "File 1");
  bool settings = false;
  for (const auto& f : files["replaced"])
    settings = settings || f["path"] == "C:\\Z5\\CLIENT\\DEMOCLIENT.INI";
  EXPECT_TRUE(settings) << files.dump(1);
  EXPECT_EQ(Tree(dir / "m"), before);
}

TEST_F(Z5MachinePreview, RefusesWhatACopyCannotHold) {
  ProgramResult r = Z5({"preview", dir / "demo/NONE.LST"});
  EXPECT_EQ(r.exitCode, 6);
  EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
  ASSERT_EQ(Z5({"login", "--props", "Database=postgresql:host=127.0.0.1 dbname=z5;Z5Version=QRA"})
                .exitCode,
            0);
  r = Z5({"preview", dir / "demo/Z5PAVINSTALL.LST"});
  EXPECT_EQ(r.exitCode, 6);
  EXPECT_NE(r.err.find("PostgreSQL"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace z5::test
