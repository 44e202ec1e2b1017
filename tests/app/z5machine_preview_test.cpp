// z5machine preview: the demo package installed on a throw-away copy of a demo machine. The
// changes are listed, the exit status is the installer's, and the real machine is byte for byte
// the same afterwards: every file and folder with its content, permission bits and time, the
// account set among them. Targets outside the machine are installed into copies of their folders,
// and the host folders stay as they were.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/code_page.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace z5::test {
namespace {

namespace fs = std::filesystem;

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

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

// A package of its own outside the machine whose targets are a host path, a folder of the Z: drive
// and "%APP%", on a machine whose drive is given by its host path: the run writes into copies of
// those folders, the preview shows the files under their real paths and says what it redirected;
// the host folders and the machine are byte for byte the same.
TEST_F(Z5MachinePreview, WritesNothingOutsideTheMachine) {
  const std::string host = dir / "host/data";
  fs::create_directories(host);
  fs::create_directories(dir / "pkg/OUT");
  WriteText(host + "/OLD.TXT", "old\n");
  WriteText(host + "/LOCKED.TXT", "locked\n");
  fs::permissions(host + "/LOCKED.TXT", fs::perms::owner_read | fs::perms::group_read);
  // A target of the machine that is a link to a read-only host file.
  WriteText(host + "/LINKED.TXT", "linked\n");
  fs::permissions(host + "/LINKED.TXT", fs::perms::owner_read | fs::perms::group_read);
  fs::create_symlink(host + "/LINKED.TXT", dir / "m/drive_c/Z5/CLIENT/LINKED.TXT");
  for (const char* name : {"NEW.TXT", "OLD.TXT", "LOCKED.TXT", "LINKED.TXT", "HOSTSVR.DLL"})
    WriteText(dir / ("pkg/" + std::string(name)), std::string("new ") + name + "\n");
  std::string zPath = "Z:" + host;
  for (char& c : zPath)
    if (c == '/') c = '\\';
  const std::string list =
      "[Common]\nVersion=QRA_5.0\nPackName=HostPack\n[Files]\nFile 1=HOST_PATH\n"
      "File 2=Z_DRIVE\nFile 3=APP_FOLDER\nFile 4=READ_ONLY\nFile 5=LINKED\nFile 6=COMPONENT\n"
      "[HOST_PATH]\nSetupType=FILE\nSourcePath=%APP%\\\nSourceName=NEW.TXT\nTargetPath=" +
      host + "/\nOverWrite=1\n" +
      "[Z_DRIVE]\nSetupType=FILE\nSourcePath=%APP%\\\nSourceName=OLD.TXT\nTargetPath=" + zPath +
      "\\\nOverWrite=1\n" +
      "[APP_FOLDER]\nSetupType=FILE\nSourcePath=%APP%\\\nSourceName=NEW.TXT\n"
      "TargetPath=%APP%\\OUT\\\nOverWrite=1\n" +
      "[READ_ONLY]\nSetupType=FILE\nSourcePath=%APP%\\\nSourceName=LOCKED.TXT\nTargetPath=" +
      zPath + "\\\nOverWrite=1\n" +
      "[LINKED]\nSetupType=FILE\nSourcePath=%APP%\\\nSourceName=LINKED.TXT\n"
      "TargetPath=%VXPRODUCT%\\\nOverWrite=1\n" +
      "[COMPONENT]\nSetupType=FILE\nSourcePath=%APP%\\\nSourceName=HOSTSVR.DLL\nTargetPath=" +
      zPath + "\\\nRegistedCOM=TRUE\nComPackName=Z5Middleware\n";
  WriteText(dir / "pkg/Z5PAVINSTALL.LST", CodePage(936).FromUtf8(list).Text);
  // The machine names its C: drive by its host path: the copy's C: must still be the copy's.
  std::string ini = ReadText(dir / "m/machine.ini");
  ini.replace(ini.find("C=drive_c"), 9, "C=" + (dir / "m/drive_c"));
  WriteText(dir / "m/machine.ini", ini);
  fs::create_directories(dir / "tmp");
  const std::map<std::string, std::string> hostBefore = Tree(dir / "host");
  const std::map<std::string, std::string> pkgBefore = Tree(dir / "pkg");
  const std::map<std::string, std::string> machineBefore = Tree(dir / "m");

  ProgramResult r = Z5({"preview", dir / "pkg/Z5PAVINSTALL.LST", "--json"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  nlohmann::json result = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(result.is_discarded()) << r.out;
  const nlohmann::json& files = result["changes"]["files"];
  auto shown = [&](const char* kind, const std::string& path) {
    for (const auto& f : files[kind])
      if ((f.is_string() ? f : f["path"]) == path) return true;
    return false;
  };
  EXPECT_TRUE(shown("added", zPath + "\\NEW.TXT")) << files.dump(1);
  EXPECT_TRUE(shown("replaced", zPath + "\\OLD.TXT")) << files.dump(1);
  EXPECT_TRUE(shown("madeWritable", zPath + "\\LOCKED.TXT")) << files.dump(1);
  std::string appOut = "Z:" + (dir / "pkg/OUT/NEW.TXT");
  for (char& c : appOut)
    if (c == '/') c = '\\';
  EXPECT_TRUE(shown("added", appOut)) << files.dump(1);
  // The component catalog names the component by its real path too.
  EXPECT_EQ(result["changes"]["catalog"]["added"],
            nlohmann::json::array({"Z5Middleware\\" + UpperCase(zPath) + "\\HOSTSVR.DLL"}));
  std::set<std::string> redirected;
  for (const auto& n : result["notPreviewed"])
    if (n["where"] != "(the run)") redirected.insert(n["where"].get<std::string>());
  EXPECT_EQ(redirected, (std::set<std::string>{"[HOST_PATH] (File 1)", "[Z_DRIVE] (File 2)",
                                               "[APP_FOLDER] (File 3)", "[READ_ONLY] (File 4)",
                                               "[LINKED] (File 5)", "[COMPONENT] (File 6)"}))
      << result["notPreviewed"].dump(1);

  EXPECT_EQ(Tree(dir / "host"), hostBefore);
  EXPECT_EQ(Tree(dir / "pkg"), pkgBefore);
  EXPECT_EQ(Tree(dir / "m"), machineBefore);
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));

  // In text, the redirected entries are named with the reason.
  r = Z5({"preview", dir / "pkg/Z5PAVINSTALL.LST"});
  EXPECT_NE(r.out.find("Not previewed as the real run would do it:\n  [HOST_PATH] (File 1): the "
                       "target folder "),
            std::string::npos)
      << r.out;
  EXPECT_EQ(Tree(dir / "host"), hostBefore);
}

// What names the machine folder by its host path leads the copy's run into the copy, not into the
// real machine: a link of the machine, the account set given through the Z: drive, and a list
// inside the machine given by its host path ("%APP%" is then the copy's package folder).
TEST_F(Z5MachinePreview, TurnsHostPathsIntoTheMachineToTheCopy) {
  fs::create_symlink(dir / "m/drive_c/Z5/CLIENT", dir / "m/drive_c/Z5/LINKED");
  ASSERT_EQ(Z5({"reg", "add", "HKLM\\SOFTWARE\\VORANTE\\VXPRODUCT\\QRA", "Path", "REG_SZ",
                "C:\\Z5\\LINKED"})
                .exitCode,
            0);
  std::string database = "Z:" + (dir / "m/drive_c/Z5/ACCT/DEMO.DB");
  for (char& c : database)
    if (c == '/') c = '\\';
  ASSERT_EQ(Z5({"login", "--props", "Database=sqlite:" + database + ";Z5Version=QRA"}).exitCode, 0);
  fs::copy(dir / "demo", dir / "m/drive_c/DEMO", fs::copy_options::recursive);
  fs::create_directories(dir / "tmp");
  const std::map<std::string, std::string> before = Tree(dir / "m");
  ProgramResult r = Z5({"preview", dir / "m/drive_c/DEMO/Z5PAVINSTALL.LST"});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;  // the demo package's broken entry
  for (const char* line : {"  C:\\Z5\\CLIENT\\DEMOGUIDE.TXT (", "  table created: demo_orders\n",
                           "  package record added: DemoPack (version QRA_5.0"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  EXPECT_EQ(r.out.find("Not previewed"), std::string::npos) << r.out;
  EXPECT_EQ(Tree(dir / "m"), before);
}

// The folders that the run only reads are not copied, but every folder it writes in is the copy's
// own: an empty folder deep below a folder of data, a folder beside others that stay untouched, a
// target reached through a link of the machine, a replaced read-only file there, and a target name
// that holds a folder. Each entry ends as it does when the list is installed for real.
TEST_F(Z5MachinePreview, WritesBelowFoldersThatTheRunOtherwiseOnlyReads) {
  const fs::path data = dir / "m/drive_c/Z5/CLIENT/DATA";
  for (const char* folder : {"D1", "D1/DEEP", "D2", "D3"}) {
    fs::create_directories(data / folder);
    WriteText(data / folder / "F.DAT", "data\n");
  }
  fs::permissions(data / "D1/F.DAT", fs::perms::owner_read);
  fs::create_directories(data / "D2/NEW/SUB");
  fs::create_symlink("DATA/D3", dir / "m/drive_c/Z5/CLIENT/VIA");
  fs::create_directories(dir / "pkg");
  WriteText(dir / "pkg/F.DAT", "new\n");
  const std::string list =
      "[Common]\nVersion=QRA_5.0\nPackName=DataPack\n[Files]\nFile 1=NEW_FOLDER\n"
      "File 2=BESIDE\nFile 3=THROUGH_LINK\nFile 4=NAME_WITH_FOLDER\n"
      "[NEW_FOLDER]\nSetupType=FILE\nSourcePath=%APP%\\\nSourceName=F.DAT\n"
      "TargetPath=C:\\Z5\\CLIENT\\DATA\\D2\\NEW\\SUB\\\nOverWrite=1\n"
      "[BESIDE]\nSetupType=FILE\nSourcePath=%APP%\\\nSourceName=F.DAT\n"
      "TargetPath=C:\\Z5\\CLIENT\\DATA\\D1\\\nOverWrite=1\n"
      "[THROUGH_LINK]\nSetupType=FILE\nSourcePath=%APP%\\\nSourceName=F.DAT\n"
      "TargetPath=C:\\Z5\\CLIENT\\VIA\\\nOverWrite=1\n"
      "[NAME_WITH_FOLDER]\nSetupType=FILE\nSourcePath=%APP%\\\nSourceName=F.DAT\n"
      "TargetPath=C:\\Z5\\CLIENT\\DATA\\D1\\\nTargetName=DEEP\\F.DAT\nOverWrite=1\n";
  WriteText(dir / "pkg/Z5PAVINSTALL.LST", list);
  fs::create_directories(dir / "tmp");
  const std::map<std::string, std::string> before = Tree(dir / "m");

  ProgramResult r =
      Z5({"preview", dir / "pkg/Z5PAVINSTALL.LST", "--json", "--report", dir / "preview.json"});
  nlohmann::json result = nlohmann::json::parse(r.out, nullptr, false);
  nlohmann::json files = result["changes"]["files"];
  auto paths = [&](const char* kind) {
    std::set<std::string> shown;
    for (const auto& f : files[kind])
      shown.insert((f.is_string() ? f : f["path"]).get<std::string>());
    return shown;
  };
  EXPECT_TRUE(paths("added").count("C:\\Z5\\CLIENT\\DATA\\D2\\NEW\\SUB\\F.DAT")) << files.dump(1);
  EXPECT_EQ(paths("replaced"), (std::set<std::string>{"C:\\Z5\\CLIENT\\DATA\\D1\\F.DAT",
                                                      "C:\\Z5\\CLIENT\\DATA\\D3\\F.DAT"}))
      << files.dump(1);
  EXPECT_EQ(paths("madeWritable"), std::set<std::string>{"C:\\Z5\\CLIENT\\DATA\\D1\\F.DAT"});
  EXPECT_TRUE(paths("removed").empty()) << files.dump(1);
  for (const auto& n : result["notPreviewed"]) EXPECT_EQ(n["where"], "(the run)") << n.dump();
  EXPECT_EQ(Tree(dir / "m"), before);
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));

  // Installed for real, each entry ends the same way, with the same exit status.
  ASSERT_EQ(std::system(
                ("ln -s " + BinaryPath("z5pavinstall") + " " + (dir / "pkg/Z5PAVInstall")).c_str()),
            0);
  ProgramResult real = RunProgram(
      dir / "pkg/Z5PAVInstall", {},
      {{"Z5_MACHINE", dir / "m"}, {"Z5_UI", "silent"}, {"Z5_REPORT", dir / "real.json"}});
  EXPECT_EQ(r.exitCode, real.exitCode) << r.err << real.err;
  nlohmann::json previewed = nlohmann::json::parse(ReadText(dir / "preview.json"))["entries"];
  nlohmann::json installed = nlohmann::json::parse(ReadText(dir / "real.json"))["entries"];
  ASSERT_EQ(previewed.size(), 4u);
  ASSERT_EQ(installed.size(), previewed.size());
  for (size_t i = 0; i < previewed.size(); ++i)
    EXPECT_EQ(previewed[i]["outcome"], installed[i]["outcome"])
        << previewed[i].dump(1) << installed[i].dump(1);
}

// Z5_MACHINE names the machine through a link: the copy is a copy of the folder, not a second link
// to it, so neither the preview's own changes to the copy nor the run reach the machine.
TEST_F(Z5MachinePreview, CopiesAMachineNamedThroughALink) {
  fs::create_symlink(dir / "m", dir / "via");
  fs::create_directories(dir / "tmp");
  const std::map<std::string, std::string> before = Tree(dir / "m");
  ProgramResult r =
      RunProgram(BinaryPath("z5machine"), {"preview", dir / "demo/Z5PAVINSTALL.LST"},
                 {{"Z5_MACHINE", dir / "via"}, {"Z5_ANSWER", ""}, {"TMPDIR", dir / "tmp"}});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;  // the demo package's broken entry
  EXPECT_NE(r.out.find("  table created: demo_orders\n"), std::string::npos) << r.out;
  EXPECT_EQ(Tree(dir / "m"), before);
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

// The run's own files outside the machine folder cannot be copied for it: the preview refuses
// before anything runs, and says which.
TEST_F(Z5MachinePreview, RefusesARunWhoseOwnFilesLieOutsideTheMachine) {
  fs::create_directories(dir / "tmp");
  const std::string ini = ReadText(dir / "m/machine.ini");
  std::string windows = "Z:" + (dir / "windows");
  for (char& c : windows)
    if (c == '/') c = '\\';
  fs::create_directories(dir / "windows");
  std::string outsideLog = ini;
  outsideLog.replace(outsideLog.find("WindowsDir=C:\\Windows"), 21, "WindowsDir=" + windows);
  WriteText(dir / "m/machine.ini", outsideLog);
  ProgramResult r = Z5({"preview", dir / "demo/Z5PAVINSTALL.LST"});
  EXPECT_EQ(r.exitCode, 6) << r.out << r.err;
  EXPECT_NE(r.err.find("the install log " + windows + "\\Z5PAVINSTALL.LOG is the host path "),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::is_empty(dir / "windows"));
  WriteText(dir / "m/machine.ini", ini);

  // The registry hive kept elsewhere, through a link.
  fs::rename(dir / "m/registry", dir / "registry");
  fs::create_symlink(dir / "registry", dir / "m/registry");
  const std::map<std::string, std::string> hive = Tree(dir / "registry");
  r = Z5({"preview", dir / "demo/Z5PAVINSTALL.LST"});
  EXPECT_EQ(r.exitCode, 6) << r.out << r.err;
  EXPECT_NE(r.err.find("the machine's registry is a link to "), std::string::npos) << r.err;
  EXPECT_EQ(Tree(dir / "registry"), hive);
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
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
