// z5pavinstall as administrators run it: on a demo machine, silent or on the console, with the
// install log, the knowledge base, the package record and the exit status checked.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "install_run_e2e.h"
#include "platform/registry_machine_reader.h"

namespace z5::test {
namespace {

// The first nine keys of every log section, in this order and spelled exactly as the log writes
// them.
const std::vector<std::string> kHeaderKeys = {"Satrt Time",
                                              "Windows Version",
                                              "Windows Service Pack Version",
                                              "Windows Type",
                                              "Windows Directory",
                                              "Windows System Directory",
                                              "Program Files Directory",
                                              "IsSystemAdminstrator",
                                              "Command Line"};

// Key names of a section in file order, duplicates kept, so the tests can check order and the
// numbering of Step keys.
std::vector<std::string> Keys(const LogSection& section) {
  std::vector<std::string> keys;
  for (const auto& line : section.lines) keys.push_back(line.first);
  return keys;
}

// The fixture's demo machine has all four parts under VORANTE\<part>\QRA with version 5.0, and
// each Path names a folder that exists on the host.
TEST_F(InstallRunE2E, TheDemoMachineHasTheInstalledProduct) {
  MachineRegistryReader registry(*machine);
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\VORANTE\\";
  struct Part {
    const char* name;
    const char* folder;
  } parts[] = {{"VXMIDDLEWARE", "C:\\Z5\\MIDDLEWARE"},
               {"VXPRODUCT", "C:\\Z5\\CLIENT"},
               {"VXWEBSERVER", "C:\\Z5\\WEB"},
               {"VXPAV", "C:\\Z5\\PAV"}};
  for (const Part& part : parts) {
    // The default "-" makes a missing value fail the comparison instead of matching an empty
    // expectation.
    EXPECT_EQ(registry.Read(key + part.name + "\\QRA", "Version", "-"), "5.0") << part.name;
    EXPECT_EQ(registry.Read(key + part.name + "\\QRA", "Path", "-"), part.folder);
    EXPECT_TRUE(std::filesystem::is_directory(Host(part.folder))) << part.folder;
  }
  EXPECT_EQ(registry.Read(key + "VXMIDDLEWARE\\QRA", "SerialNO", "-"), "DEMO-0001");
  ProfileStore profiles;
  // The rev file is read through the machine; the file name, section and key are set before
  // Value() is asked.
  clsINI rev(*machine, profiles);
  rev.Filename("C:\\Z5\\MIDDLEWARE\\VOZIDUVAZI.REV");
  rev.SectionKey("Packages");
  rev.ValueKey("Package1");
  EXPECT_EQ(rev.Value(), "Z5Middleware");
  rev.SectionKey("Z5Middleware");
  rev.ValueKey("File1");
  EXPECT_EQ(rev.Value(), "Z5DEMOSVR.DLL");
}

// A list named as the one argument installs with status 0, and a silent run prints nothing on
// either stream.
TEST_F(InstallRunE2E, InstallsTheListNamedOnTheCommandLine) {
  std::string list = Package(List("File 1=A\r\nFile 2=B\r\n"));
  ProgramResult r = Install({list});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");

  std::vector<LogSection> sections = LogSections();
  ASSERT_EQ(sections.size(), 1u);
  const LogSection& log = sections[0];
  // Named by the time of the header, to the second (the start time is read anew, a moment later).
  const std::regex time(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
  EXPECT_TRUE(
      std::regex_match(log.name, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d Installation Log)")))
      << log.name;
  // Start and end times share the section name's format, to the second.
  EXPECT_TRUE(std::regex_match(log.Value("Satrt Time"), time));
  EXPECT_TRUE(std::regex_match(log.Value("End Time"), time));
  std::vector<std::string> keys = Keys(log);
  // At least the nine header keys plus End Time, which must come last.
  ASSERT_GE(keys.size(), kHeaderKeys.size() + 1);
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 9), kHeaderKeys);
  EXPECT_EQ(keys.back(), "End Time");
  EXPECT_EQ(log.Value("Windows Type"), "Windows NT Server");
  EXPECT_EQ(log.Value("IsSystemAdminstrator"), "True");
  EXPECT_EQ(log.Value("Command Line"), "从命令行 [ " + list + " ] 配置文件开始安装");
  std::vector<std::string> steps = log.Steps();
  ASSERT_GE(steps.size(), 7u);
  // After reading the list, the first steps are the four discovery lines from the product paths,
  // in the order middleware, client, web server, PAV.
  EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + 7),
            (std::vector<std::string>{"Read Config File : " + list, "Read Success",
                                      "读取Vorante Z/5 的安装信息",
                                      "Vorante Z/5 中间层安装路径为：C:\\Z5\\MIDDLEWARE",
                                      "Vorante Z/5 客户端安装路径为：C:\\Z5\\CLIENT",
                                      "Vorante Z/5 WEB服务器安装路径为：C:\\Z5\\WEB",
                                      "Vorante Z/5 PAV安装路径为：C:\\Z5\\PAV"}));
  // Step keys run from 1 without gaps.
  int expected = 1;
  // Step numbering: with steps "Step 1", "Step 2", "Step 3" the counter ends at 4; a skipped "Step
  // 3" would fail the comparison.
  for (const std::string& key : keys)
    if (key.rfind("Step ", 0) == 0) {
      EXPECT_EQ(key, "Step " + std::to_string(expected++));
    }

  // The knowledge base holds an exact copy of the installed list.
  EXPECT_EQ(ReadText(KnowledgeBaseCopy()), ReadText(list));
  std::vector<PackageRow> packages = Packages();
  ASSERT_EQ(packages.size(), 1u);
  EXPECT_EQ(packages[0].name, "DEMOPKG");
  EXPECT_EQ(packages[0].version, "QRA_5.0");
}

// Each case arranges the machine and returns the arguments, gives the environment, the expected
// status and a check run after the install.
TEST_F(InstallRunE2E, ExitStatusTellsHowTheRunEnded) {
  struct Case {
    const char* name;
    std::function<std::vector<std::string>()> arrange;  // the command line
    std::map<std::string, std::string> env;
    int exit;
    std::function<void()> check;
  };
  const std::string invalid = "没有读取到格式正确的安装配置文件，安装无法进行";
  Case cases[] = {
      {"some entry failed",
       [&] {
         // A plain file sits where the knowledge base folder goes, so copying the list fails. The
         // run ends with status 1, its eighth step is the copy message, and the package is still
         // recorded.
         WriteText(Host("C:\\Z5\\MIDDLEWARE") + "/Z5PAV", "a file where the knowledge base goes");
         return std::vector<std::string>{Package(List("File 1=A\r\n"))};
       },
       {},
       1,
       [&] {
         std::vector<std::string> steps = LogSections().at(0).Steps();
         ASSERT_GE(steps.size(), 8u);
         EXPECT_EQ(steps[7].rfind("拷贝文件 ", 0), 0u) << steps[7];
         EXPECT_EQ(Packages().size(), 1u);
       }},
      {"list not valid",
       [&] { return std::vector<std::string>{Package("[Common]\r\nPackName=DEMOPKG\r\n")}; },
       {},
       2,
       [&] {
         std::vector<LogSection> sections = LogSections();
         ASSERT_EQ(sections.size(), 1u);
         EXPECT_EQ(sections[0].Steps(),
                   (std::vector<std::string>{"Read Config File : " + (dir / "pkg/Z5PAVINSTALL.LST"),
                                             "Read Failed : " + invalid,
                                             "[Common] 节中没有 Version 键"}));
         EXPECT_TRUE(sections[0].Has("IsSystemAdminstrator"));
         EXPECT_TRUE(sections[0].Has("End Time"));
         EXPECT_FALSE(HostExists(KnowledgeBaseCopy()));
         EXPECT_TRUE(Packages().empty());
       }},
      // A package name that climbs out of the knowledge base makes the list invalid before
      // anything is copied or recorded.
      {"package name not one folder",
       [&] {
         std::string list = List("File 1=A\r\n");
         // 16 is the length of "PackName=DEMOPKG": 9 for "PackName=" and 7 for the name.
         list.replace(list.find("PackName=DEMOPKG"), 16, "PackName=..\\..\\..\\ESCAPED");
         return std::vector<std::string>{Package(list)};
       },
       {},
       2,
       [&] {
         const std::vector<std::string> steps = LogSections().at(0).Steps();
         // Exactly three steps: the read, the failure and the reason; nothing after them.
         ASSERT_EQ(steps.size(), 3u);
         EXPECT_EQ(steps[2].rfind("[Common] 节中 PackName 的值“..\\..\\..\\ESCAPED”无效", 0), 0u)
             << steps[2];
         EXPECT_FALSE(HostExists(Host("C:\\ESCAPED")));
         EXPECT_FALSE(HostExists(Host("C:\\Z5\\MIDDLEWARE\\A.DLL")));
         EXPECT_TRUE(Packages().empty());
       }},
      // Quotes stay part of the command line, which then names no readable file.
      {"quoted command line",
       [&] { return std::vector<std::string>{"\"" + Package(List("File 1=A\r\n")) + "\""}; },
       {},
       2,
       [&] {
         const LogSection log = LogSections().at(0);
         const std::string quoted = "\"" + (dir / "pkg/Z5PAVINSTALL.LST") + "\"";
         EXPECT_EQ(log.Steps().at(0), "Read Config File : " + quoted);
         EXPECT_EQ(log.Value("Command Line"), "从命令行 [ " + quoted + " ] 配置文件开始安装");
       }},
      {"machine refused",
       [&] { return std::vector<std::string>{Package(List("File 1=A\r\n", "QRA_4.0"))}; },
       {},
       3,
       [&] {
         const LogSection log = LogSections().at(0);
         EXPECT_EQ(log.Steps().at(3), "Vorante Z/5 中间层安装路径为：VERSION ERROR");
         EXPECT_TRUE(log.Has("End Time"));
         EXPECT_FALSE(HostExists(KnowledgeBaseCopy()));
         EXPECT_TRUE(Packages().empty());
       }},
      {"login failed",
       [&] {
         // Logs in with an empty user before the run, which then ends with status 5 and writes no
         // log.
         ProgramResult r = RunProgram(BinaryPath("z5machine"), {"login", "--user", ""},
                                      {{"Z5_MACHINE", MachineRoot()}});
         EXPECT_EQ(r.exitCode, 0) << r.err;
         return std::vector<std::string>{Package(List("File 1=A\r\n"))};
       },
       {{"Z5_UI", "console"}},
       5,
       [&] { EXPECT_FALSE(LogExists()); }},
      {"front end unknown",
       [&] { return std::vector<std::string>{Package(List("File 1=A\r\n"))}; },
       {{"Z5_UI", "windows"}},
       6,
       [&] { EXPECT_FALSE(LogExists()); }},
      {"no machine",
       [&] { return std::vector<std::string>{Package(List("File 1=A\r\n"))}; },
       {{"Z5_MACHINE", dir / "no-machine"}},
       6,
       [&] { EXPECT_FALSE(LogExists()); }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh() comes before arrange because arrange itself changes the machine: one case writes a
    // file, another logs in.
    Fresh();
    std::vector<std::string> args = c.arrange();
    ProgramResult r = Install(args, c.env);
    EXPECT_EQ(r.exitCode, c.exit) << r.err;
    EXPECT_EQ(r.out, "");
    // Only a run that cannot even begin says why, on standard error.
    EXPECT_EQ(r.err.empty(), c.exit != 6) << r.err;
    c.check();
  }
}

// Numbers 3 to 11 are nine missing numbers, so File 12 is still reached. After File 1 alone, 2 to
// 11 make ten, so File 12 is never counted: the progress shows [0/1]. An empty list prints only
// the final line.
TEST_F(InstallRunE2E, EntriesAreWalkedInOrderUpToTheTenthMissingNumber) {
  struct Case {
    const char* files;
    const char* statuses;
  } cases[] = {
      {"File 1=A\r\nFile 2=B\r\nFile 12=C\r\n",
       "[0/3] 正在安装 A.DLL \n[1/3] 正在安装 B.TXT \n[2/3] 正在安装 C.TXT \n[3/3] 安装完毕\n"},
      {"File 1=A\r\nFile 12=C\r\n", "[0/1] 正在安装 A.DLL \n[1/1] 安装完毕\n"},
      {"", "安装完毕\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    ProgramResult r = Install({Package(List(c.files))}, {{"Z5_UI", "console"}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The console front end writes its title, preparation line and progress to standard error.
    EXPECT_EQ(r.err, std::string("Z/5 PAV 安装程序\n正在准备安装...\n") + c.statuses);
  }
}

TEST_F(InstallRunE2E, StartedThroughALinkInAPackageItInstallsThatPackage) {
  Package(List("File 1=A\r\n"), "pkg");
  // Without arguments the installer takes the list beside the path it was started by.
  std::string link = dir / "pkg/Z5PAVInstall";
  ASSERT_EQ(symlink(BinaryPath("z5pavinstall").c_str(), link.c_str()), 0);
  ProgramResult r = Install({}, {}, link);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const LogSection log = LogSections().at(0);
  EXPECT_EQ(log.Steps().at(0),
            "Read Config File : " + Machine::ToWindows(dir / "pkg") + "\\Z5PAVINSTALL.LST");
  EXPECT_EQ(log.Value("Command Line"), "从当前程序所在文件夹配置文件开始安装");
  EXPECT_EQ(ReadText(KnowledgeBaseCopy()), ReadText(dir / "pkg/Z5PAVINSTALL.LST"));
  EXPECT_EQ(Packages().size(), 1u);
}

TEST_F(InstallRunE2E, HelpAndVersionPrintAndTouchNothing) {
  // The install log's host path, used to show that help and version leave no log behind.
  std::string logFile = Host(std::string("C:\\Windows\\") + kInstallLogName);
  ProgramResult r = Install({"--help"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The help names the list argument, every environment variable and the exit status list down to
  // 6.
  for (const char* part : {"Usage: z5pavinstall [LIST]", "Z5_MACHINE", "Z5_UI", "Z5_ANSWER",
                           "Z5_REPORT", "\n  6  an unexpected error"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  r = Install({"--version"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("z5pavinstall ", 0), 0u) << r.out;
  EXPECT_FALSE(std::filesystem::exists(logFile));
  r = RunProgram(BinaryPath("z5machine"), {"--version"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("z5machine ", 0), 0u) << r.out;

  // A file of that name is an install list like any other; so is "--help" with more arguments.
  WriteText(dir / "cwd/--help", "not a list");
  // In a folder holding a file named "--help", the lone argument is taken as that file. Its text
  // is not a valid list, so the status is 2.
  r = RunProgram("/bin/sh",
                 {"-c", "cd \"$0\" && exec \"$1\" --help", dir / "cwd", BinaryPath("z5pavinstall")},
                 {{"Z5_MACHINE", MachineRoot()}, {"Z5_UI", "silent"}});
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  // "--help" followed by another argument is also treated as a list and gives status 2.
  EXPECT_EQ(Install({"--help", "x"}).exitCode, 2);
  // These two failed runs do create the log.
  EXPECT_TRUE(std::filesystem::exists(logFile));
}

// Each run adds its own section. The second passes the list with surrounding blanks and still
// reads the same file.
TEST_F(InstallRunE2E, TwoRunsLeaveTwoSections) {
  std::string list = Package(List("File 1=A\r\n"));
  ASSERT_EQ(Install({list}).exitCode, 0);
  ASSERT_EQ(Install({"  " + list + "  "}).exitCode, 0);
  std::vector<LogSection> sections = LogSections();
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_NE(sections[0].name, sections[1].name);
  for (const LogSection& s : sections) {
    EXPECT_EQ(s.Steps().at(0), "Read Config File : " + list);
    EXPECT_TRUE(s.Has("End Time")) << s.name;
    EXPECT_NE(s.name.find(kLogSectionSuffix), std::string::npos) << s.name;
  }
  // The second run recorded the same package again.
  std::vector<PackageRow> packages = Packages();
  // The second run leaves one package row, not two.
  ASSERT_EQ(packages.size(), 1u);
  EXPECT_EQ(packages[0].name, "DEMOPKG");
}

TEST_F(InstallRunE2E, AUserWhoIsNotAnAdministratorIsToldAndNothingIsInstalled) {
  // Changing to another user through runuser needs root, so the test is skipped otherwise.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the installer as another user";
  std::string list = Package(List("File 1=A\r\n"));
  // Every user may read the machine and the package, and write the log's folder; the registry
  // and the account set stay the administrator's.
  OpenToAll(dir / "pkg/Z5PAVINSTALL.LST");
  OpenToAll(MachineRoot() + "/machine.ini");
  // A copy of the installer in the test's own folder: the build folder may lie where that user
  // cannot reach, and its parents are not the test's to open.
  const std::string installer = dir / "bin/z5pavinstall";
  std::filesystem::create_directories(dir / "bin");
  std::filesystem::copy_file(BinaryPath("z5pavinstall"), installer);
  OpenToAll(installer);
  // World-writable with the sticky bit, so nobody can write the log in C:\Windows.
  ASSERT_EQ(chmod(Host("C:\\Windows").c_str(), 01777), 0);
  // Z5_ANSWER is set empty for the run as user nobody.
  ProgramResult r = RunProgram("/usr/sbin/runuser",
                               {"-u", "nobody", "--", "/usr/bin/env", "Z5_MACHINE=" + MachineRoot(),
                                "Z5_UI=console", "Z5_ANSWER=", installer, list});
  // A user who is not an administrator gets status 4, with both lines of the message on standard
  // output.
  EXPECT_EQ(r.exitCode, 4) << r.err;
  const std::string m1 = "当前操作者不是系统管理员身份，不能进行安装工作。";
  const std::string m2 = "请以操作系统管理员身份登录后再进行安装工作。";
  EXPECT_NE(r.out.find(m1 + "\n" + m2), std::string::npos) << r.out;
  const LogSection log = LogSections().at(0);
  EXPECT_EQ(log.Value("IsSystemAdminstrator"), "False");
  // The run's last step is the first message line, and End Time is still written.
  EXPECT_EQ(log.Steps().back(), m1);
  EXPECT_TRUE(log.Has("End Time"));
  // The list was read before the rights were tested: its copy and record failed for this user
  // and were reported.
  EXPECT_FALSE(HostExists(KnowledgeBaseCopy()));
  EXPECT_NE(r.out.find("拷贝文件 " + list + " 时出现错误:"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace z5::test
