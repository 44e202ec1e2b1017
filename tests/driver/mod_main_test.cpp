// The run from start to end: the login, the edition code, each way the run ends with its exit
// status, the walk over the entries with its gaps, and the progress it shows.
#include "driver/mod_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "components/package_records.h"
#include "driver/install_entry.h"
#include "driver_run.h"
#include "platform/text.h"
#include "support/at_once.h"

namespace z5::test {
namespace {

const char* kList = "C:\\PKG\\Z5PAVINSTALL.LST";

// Builds a list with PackName=PKG, the given [Files] lines and four entries: A to the middleware
// BIN folder, B renamed by a TargetName padded with spaces (installed as B2.TXT), C to C:\C, and
// NOTARGET, which has no TargetPath and is used to provoke the missing-target error.
std::string ListWith(const std::string& files, const std::string& version = "QRA_5.0") {
  const std::string entry = "SetupType=FILE\r\nSourcePath=C:\\PKG\\\r\nOverWrite=1\r\n";
  return "[Common]\r\nVersion=" + version + "\r\nPackName=PKG\r\n[Files]\r\n" + files + "[A]\r\n" +
         entry + "TargetPath=%VXMIDDLEWARE%\\BIN\r\nSourceName=a.dll\r\n" + "[B]\r\n" + entry +
         "TargetPath=C:\\B\\\r\nSourceName=b.txt\r\nTargetName= b2.txt \r\n" + "[C]\r\n" + entry +
         "TargetPath=C:\\C\\\r\nSourceName=c.txt\r\n" + "[NOTARGET]\r\n" + entry +
         "SourceName=c.txt\r\n";
}

// The package's files in C:\PKG and the entries' target folders.
void WritePackage(DriverRun& run, const std::string& files) {
  run.Write(kList, ListWith(files));
  for (const char* name : {"a.dll", "b.txt", "c.txt"})
    run.Write(std::string("C:\\PKG\\") + name, std::string("content of ") + name);
  // The target folders are made ahead of the run so each copy can land; the tests check the copied
  // files at these paths.
  for (const char* folder : {"C:\\Z5\\MIDDLEWARE\\BIN", "C:\\B", "C:\\C"})
    std::filesystem::create_directories(run.t.machine.Host(folder));
}

TEST(ModMainTest, LoginDecidesTheEditionFromTheListBesideTheProgram) {
  struct Case {
    const char* beside;  // nullptr: no list beside the program
    const char* edition;
  } cases[] = {
      {"[Common]\r\nVersion=QRA_5.0\r\n", "QRA"},
      {"[Common]\r\nVersion=QRB_7\r\n", "QRB"},
      {"[Common]\r\nVersion=QRC\r\n", "QRC"},
      {"[Common]\r\nVersion=qra_5.0\r\n", "QRC"},
      {"[Common]\r\nVersion=QR\r\n", "QRC"},
      {"[Common]\r\nVersion=\r\n", "QRC"},
      {nullptr, "QRC"},
  };
  // Each case gets a fresh DriverRun; the login is made to fail so Main stops right after it and
  // only the recorded login call is checked.
  for (const Case& c : cases) {
    // The list named on the command line has another edition: the one beside the program counts.
    DriverRun run(kList);
    run.Write(kList, ListWith("", "QRB_5.0"));
    if (c.beside) run.Write("C:\\APP\\Z5PAVINSTALL.LST", c.beside);
    run.session.login->result = int32_t{0};
    EXPECT_EQ(run.driver.Main(), static_cast<int>(RunExit::kLoginFailed));
    ASSERT_EQ(run.session.login->calls.size(), 1u);
    // Only an upper-case QRA or QRB prefix picks that edition; lower case, a bare QR, an empty
    // Version or no list beside the program all fall back to QRC.
    EXPECT_EQ(run.session.login->calls[0].edition, c.edition) << (c.beside ? c.beside : "none");
    EXPECT_EQ(run.session.login->calls[0].callerCode, "alctk");
    EXPECT_EQ(run.session.login->calls[0].callerName, "Z/5PAVInstall");
  }
}

TEST(ModMainTest, AFailedLoginEndsTheProgramWithNothingShownOrLogged) {
  for (bool throws : {false, true}) {
    DriverRun run(kList);
    run.Write(kList, ListWith("File 1=A\r\n"));
    // Not logged in, or the login component cannot even be made.
    std::optional<ComponentFactory::Override> unregistered;
    // With throws, the factory override registers nullptr for the login class so the component
    // cannot be made; otherwise the login simply returns 0, and both must end the same way.
    if (throws)
      unregistered.emplace(run.t.factory, "VXLogin.clsLogin", nullptr);
    else
      run.session.login->result = int32_t{0};
    EXPECT_EQ(run.driver.Main(), static_cast<int>(RunExit::kLoginFailed));
    EXPECT_FALSE(run.t.ui.progressShown);
    EXPECT_TRUE(run.t.ui.statuses.empty());
    EXPECT_TRUE(run.t.ui.messages.empty());
    // No header was written, so the log has no file name and no log file exists under C:\Windows.
    EXPECT_EQ(run.state.Log.LogFile(), "");
    EXPECT_FALSE(HostExists(run.t.machine.Host("C:\\Windows\\Z5PAVINSTALL.LOG")));
  }
}

// The text as UTF-16 (little-endian, with its byte-order mark), as a text editor may save it.
std::string Utf16(const std::string& ascii) {
  // FF FE is the little-endian byte-order mark; each ASCII character is then followed by a zero
  // byte, so "V" becomes 'V', '\0' and the list contains NUL bytes.
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

TEST(ModMainTest, AnInvalidListIsShownAndLeavesHeaderThreeStepsAndTheFooter) {
  const std::string list = "安装配置文件 " + std::string(kList);
  const std::string rule =
      "”无效：包名称只能是一个文件夹名，不能含有 \\、/ 或 :，也不能只由点和空格组成";
  const std::string valid = "[Common]\r\nVersion=QRA_5.0\r\n";
  // For the NUL case the explicit length 14 keeps the embedded zero: "PackName=A" is 10
  // characters, then the NUL, B, CR and LF; a C-string constructor would stop at the NUL. The 10
  // MB case is size_t{10} << 20, 10485760 bytes with no line break, and reads as a list without
  // [Common].
  struct Case {
    const char* name;
    std::optional<std::string> list;  // nullopt: no file
    std::string reason;               // the log line that says why
  } cases[] = {
      {"no file", std::nullopt, list + " 不存在"},
      {"a folder", "", list + " 是文件夹，不是普通文件"},
      {"no Version", "[Common]\r\nPackName=PKG\r\n", "[Common] 节中没有 Version 键"},
      {"empty Version", "[Common]\r\nVersion=\r\n", "[Common] 节中 Version 的值为空"},
      {"the sentinel itself", "[Common]\r\nVersion=TORVIK\r\n",
       "[Common] 节中 Version 的值 TORVIK 不是产品版本"},
      {"no [Common]", "[Files]\r\nFile 1=A\r\n[A]\r\nTargetPath=C:\\A\r\n",
       "安装配置文件中没有 [Common] 节"},
      {"NUL bytes", valid + std::string("PackName=A\0B\r\n", 14),
       list + " 含有 NUL 字节（二进制文件或 UTF-16 文本），不是配置文件"},
      {"UTF-16", Utf16(valid), list + " 含有 NUL 字节（二进制文件或 UTF-16 文本），不是配置文件"},
      {"binary", "\x89PNG\r\n\x1A\n\x01\x02\xFE", "安装配置文件中没有 [Common] 节"},
      {"a 10 MB line", std::string(size_t{10} << 20, 'x'), "安装配置文件中没有 [Common] 节"},
      // A package name names one folder of the knowledge base, nothing else.
      {"PackName climbs", valid + "PackName=..\\..\\..\\ESCAPED\r\n",
       "[Common] 节中 PackName 的值“..\\..\\..\\ESCAPED" + rule},
      {"PackName ..", valid + "PackName=..\r\n", "[Common] 节中 PackName 的值“.." + rule},
      {"PackName host path", valid + "PackName=A/B\r\n", "[Common] 节中 PackName 的值“A/B" + rule},
      {"PackName drive", valid + "PackName=C:X\r\n", "[Common] 节中 PackName 的值“C:X" + rule},
  };
  const std::string message = "没有读取到格式正确的安装配置文件，安装无法进行";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The argument is padded with spaces, yet the first step names kList without them, so the
    // command-line path is trimmed before use.
    DriverRun run("  C:\\PKG\\Z5PAVINSTALL.LST  ");
    run.Middleware();
    // The folder case puts a directory where the list file should be.
    if (c.list && std::string(c.name) == "a folder")
      std::filesystem::create_directories(run.t.machine.Host(kList));
    else if (c.list)
      run.Write(kList, *c.list);
    EXPECT_EQ(run.driver.Main(), static_cast<int>(RunExit::kListInvalid));
    ASSERT_EQ(run.t.ui.messages.size(), 1u);
    EXPECT_EQ(run.t.ui.messages[0].text, message);
    EXPECT_EQ(run.t.ui.messages[0].style, 48);
    EXPECT_EQ(run.t.ui.messages[0].title, "Z/5 PAV 安装程序");
    // Every case leaves exactly three steps: the read attempt, the failure with the shown message,
    // and the specific reason.
    EXPECT_EQ(run.Steps(), (std::vector<std::string>{"Read Config File : " + std::string(kList),
                                                     "Read Failed : " + message, c.reason}));
    EXPECT_TRUE(run.ResultLines().empty());
    EXPECT_TRUE(run.LogHas("IsSystemAdminstrator"));
    EXPECT_TRUE(run.LogHas("End Time"));
    EXPECT_EQ(run.t.ui.resultWindows, 0);
    EXPECT_FALSE(run.t.ui.progressShown);  // unloaded
    EXPECT_EQ(run.t.ui.statuses, std::vector<std::string>{"正在准备安装..."});
    // Nothing copied or recorded, wherever the name pointed.
    EXPECT_FALSE(HostExists(run.t.machine.Host("C:\\Z5\\MIDDLEWARE\\Z5PAV")));
    EXPECT_FALSE(HostExists(run.t.machine.Host("C:\\ESCAPED")));
    EXPECT_FALSE(HostExists(run.t.machine.Host("C:\\Z5\\MIDDLEWARE\\Z5PAVINSTALL.LST")));
    EXPECT_TRUE(PackageRecords(*run.accountSet.Open()).Packages().empty());
    // The run stops before any package record, so PackageId keeps 0; a failed record save in a
    // later test leaves -1 instead.
    EXPECT_EQ(run.state.PackageId, 0);
  }
}

TEST(ModMainTest, AListWhoseEntriesAreNeverReachedSaysSoAndEndsWithStatusZero) {
  const std::string line =
      "安装配置文件的 [Files] 节中没有找到文件条目（从 File 1 开始编号，相邻编号最多相隔九个）";
  // No entry at all; one past the ten missing numbers; keys that are no numbers.
  for (const char* files :
       {"", "File 11=A\r\n", "FileA=A\r\nFile=B\r\nFile 01=C\r\nFile 1.0=A\r\n"}) {
    SCOPED_TRACE(files);
    DriverRun run(kList);
    run.Middleware();
    // File 11 is unreached because numbers 1 to 10 are ten missing numbers in a row; the
    // non-numeric keys, including the zero-padded File 01 and File 1.0, count as no entry at all.
    WritePackage(run, files);
    EXPECT_EQ(run.driver.Main(), static_cast<int>(RunExit::kInstalled));
    const std::vector<std::string> steps = run.Steps();
    // Exit status is kInstalled although nothing is installed; the explanatory line is logged
    // exactly once and is not a result line, so no result window opens.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), line), 1);
    EXPECT_TRUE(run.ResultLines().empty());
    EXPECT_EQ(run.t.ui.resultWindows, 0);
    EXPECT_FALSE(run.ctx.files.FileExists("C:\\Z5\\MIDDLEWARE\\BIN\\A.DLL"));
  }
  // A list that installs something says nothing of the kind.
  DriverRun run(kList);
  run.Middleware();
  // File 10 is reached: only numbers 1 to 9, nine of them, are missing before it.
  WritePackage(run, "File 10=A\r\n");
  EXPECT_EQ(run.driver.Main(), static_cast<int>(RunExit::kInstalled));
  const std::vector<std::string> steps = run.Steps();
  EXPECT_EQ(std::count(steps.begin(), steps.end(), line), 0);
  EXPECT_TRUE(run.ctx.files.FileExists("C:\\Z5\\MIDDLEWARE\\BIN\\A.DLL"));
}

TEST(ModMainTest, WalkInstallsEntriesInOrderUpToTheTenthMissingNumber) {
  const std::string a = "复制文件 C:\\PKG\\A.DLL 到 C:\\Z5\\MIDDLEWARE\\BIN\\A.DLL";
  const std::string b = "复制文件 C:\\PKG\\B.TXT 到 C:\\B\\B2.TXT";
  const std::string c = "复制文件 C:\\PKG\\C.TXT 到 C:\\C\\C.TXT";
  // installing holds the status text shown per file, trailing space included; progress is the
  // final pair the UI received; results are the result-window lines in order.
  struct Case {
    const char* files;
    std::vector<std::string> installing;
    std::pair<int, int> progress;
    std::vector<std::string> results;
    RunExit exit;
  } cases[] = {
      {"File 1=A\r\nFile 2=B\r\nFile 12=C\r\n",
       {"正在安装 A.DLL ", "正在安装 B2.TXT ", "正在安装 C.TXT "},
       {3, 3},
       {"安装文件: A.DLL", a, "安装文件: B.TXT", b, "安装文件: C.TXT", c},
       RunExit::kInstalled},
      {"File 1=A\r\nFile 12=C\r\n",
       {"正在安装 A.DLL "},
       {1, 1},
       {"安装文件: A.DLL", a},
       RunExit::kInstalled},
      // An empty value is a missing entry; an entry without a target path is reported and passed
      // over, and the walk goes on.
      {"File 1=A\r\nFile 2=\r\nFile 3=NOTARGET\r\nFile 4=C\r\n",
       {"正在安装 A.DLL ", "正在安装 C.TXT "},
       {3, 3},
       {"安装文件: A.DLL", a, "读取文件信息时出现错误: 没有设置文件目标路径", "安装文件: C.TXT", c},
       RunExit::kSomethingFailed},
      {"", {}, {0, 0}, {}, RunExit::kInstalled},
  };
  // Case one reaches File 12 because 3 to 11 are nine missing numbers; case two stops before File
  // 12 because 2 to 11 are ten. In case three progress still reaches 3 of 3 with two files
  // installed, so the entry without a target counts as walked, and its result line turns the exit
  // into kSomethingFailed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    DriverRun run(kList);
    run.Middleware();
    WritePackage(run, c.files);
    EXPECT_EQ(run.driver.Main(), static_cast<int>(c.exit));
    // Expected statuses are the preparing line, one line per installed file, then the finished
    // line, even when nothing is installed.
    std::vector<std::string> statuses{"正在准备安装..."};
    statuses.insert(statuses.end(), c.installing.begin(), c.installing.end());
    statuses.push_back("安装完毕");
    EXPECT_EQ(run.t.ui.statuses, statuses);
    EXPECT_EQ(run.t.ui.progress, c.progress);
    EXPECT_EQ(run.ResultLines(), c.results);
    EXPECT_EQ(run.t.ui.resultWindows, c.results.empty() ? 0 : 1);
    EXPECT_EQ(run.t.ui.resultLines, c.results);
    EXPECT_TRUE(run.t.ui.messages.empty());
    // The busy state is switched on once and off once per run.
    EXPECT_EQ(run.t.ui.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_TRUE(run.LogHas("End Time"));
    // What was announced is at its target, and only that.
    for (const auto& [status, target] :
         {std::pair{"正在安装 A.DLL ", "C:\\Z5\\MIDDLEWARE\\BIN\\A.DLL"},
          std::pair{"正在安装 B2.TXT ", "C:\\B\\B2.TXT"},
          std::pair{"正在安装 C.TXT ", "C:\\C\\C.TXT"}}) {
      // A file exists at its target exactly when its status was announced, so no entry is copied
      // silently and none is announced without a copy.
      bool announced =
          std::find(c.installing.begin(), c.installing.end(), status) != c.installing.end();
      EXPECT_EQ(run.ctx.files.FileExists(target), announced) << target;
    }
  }
}

TEST(ModMainTest, EveryEntryGetsThePackageIdAndTheSameCollection) {
  struct Seen {
    std::string file;
    int32_t packId;
    Collection* collection;
  };
  std::vector<Seen> seen;
  // The installer is replaced: it makes the collection on its first call, records what it was
  // given and announces the file; the driver must hand the same shared_ptr back for the second
  // entry.
  DriverRun run(kList, [&](InstallServices&, const std::string& File, int32_t PackID,
                           std::shared_ptr<Collection>& dctIDChanged, const auto& announce) {
    if (!dctIDChanged) dctIDChanged = std::make_shared<Collection>();
    seen.push_back({File, PackID, dctIDChanged.get()});
    announce(File);
    return true;
  });
  run.Middleware();
  run.Write(kList, ListWith("File 1=A\r\nFile 2=B\r\n"));
  EXPECT_EQ(run.driver.Main(), static_cast<int>(RunExit::kInstalled));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].file, "A");
  EXPECT_EQ(seen[1].file, "B");
  EXPECT_GT(seen[0].packId, 0);
  EXPECT_EQ(seen[1].packId, seen[0].packId);
  // Both entries see the same positive package id and the same Collection object, so the id and
  // the collection are made once per run, not per entry.
  EXPECT_EQ(seen[1].collection, seen[0].collection);
}

// A first install that dies half-way (here: after the first of two recorded files) leaves no
// package that readers list without the files it was about to record; the next run of the
// package completes the record and lists it with all of them.
TEST(ModMainTest, AFirstPackageRecordIsListedOnlyWithItsFiles) {
  bool dieAtSecond = false;
  DriverRun run(kList, [&](InstallServices& services, const std::string& File, int32_t PackID,
                           std::shared_ptr<Collection>& dctIDChanged, const auto& announce) {
    // _exit ends the run at once with status 9, before entry B is installed or recorded and
    // without any cleanup.
    if (dieAtSecond && File == "B") _exit(9);
    return InstallEntry(services, File, PackID, dctIDChanged, announce);
  });
  run.Middleware();
  WritePackage(run, "File 1=A\r\nFile 2=B\r\n");
  const std::string list = ReadText(run.t.machine.Host(kList));
  // Adds RegistedVBR=True to every entry; with it both files are listed under the package once the
  // record is complete.
  run.Write(kList, ReplaceAll(list, "OverWrite=1\r\n", "OverWrite=1\r\nRegistedVBR=True\r\n"));
  // Lists each package with the number of files recorded for it, read through a fresh account-set
  // connection.
  auto records = [&] {
    auto db = run.accountSet.Open();
    PackageRecords view(*db, false);
    std::vector<std::pair<std::string, size_t>> listed;
    for (const PackageRow& p : view.Packages())
      listed.emplace_back(p.name, view.Files(p.id).size());
    return listed;
  };

  EXPECT_EQ(RunAtOnce(1,
                      [&](int) {
                        // dieAtSecond is set inside the run, and RunAtOnce returns that run's exit
                        // status, so 9 shows the run died at B.
                        dieAtSecond = true;
                        return run.driver.Main();
                      }),
            std::vector<int>{9});
  EXPECT_TRUE(records().empty());

  EXPECT_EQ(run.driver.Main(), static_cast<int>(RunExit::kInstalled));
  EXPECT_EQ(records(), (std::vector<std::pair<std::string, size_t>>{{"PKG", 2}}));
}

TEST(ModMainTest, ResultLinesEndTheRunWithStatusOneAndShowTheResultWindow) {
  DriverRun run(kList);
  run.Middleware();
  // The knowledge-base folder cannot be made (a file holds its name), and the account set is
  // gone: the list's copy, the package record and the entry's copy into the knowledge base fail,
  // and the walk still installs the entry at its target.
  run.Write("C:\\Z5\\MIDDLEWARE\\Z5PAV", "not a folder");
  // The login's connection string points at a database under C:\NONE, so opening the account set
  // fails.
  run.session.login->propsString = "Database=sqlite:C:\\NONE\\X.DB;Language=CHS;Z5Version=QRA";
  WritePackage(run, "File 1=A\r\n");
  EXPECT_EQ(run.driver.Main(), static_cast<int>(RunExit::kSomethingFailed));
  const std::vector<std::string> lines = run.ResultLines();
  // Five result lines in order: two errors before the walk, then for A its heading, the failed
  // knowledge-base copy and the successful copy to its target.
  const char* starts[] = {
      "拷贝文件 C:\\PKG\\Z5PAVINSTALL.LST 时出现错误:",
      "保存部署包信息到账套时出现错误: ",
      "安装文件: A.DLL",
      "拷贝文件 C:\\PKG\\A.DLL 时出现错误:",
      "复制文件 C:\\PKG\\A.DLL 到 C:\\Z5\\MIDDLEWARE\\BIN\\A.DLL",
  };
  ASSERT_EQ(lines.size(), std::size(starts));
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(starts[i], 0), 0u) << lines[i];
  // Three of the five lines are failures; the heading and the successful copy are not counted.
  EXPECT_EQ(run.state.Log.Failures(), 3);
  EXPECT_EQ(ReadText(run.t.machine.Host("C:\\Z5\\MIDDLEWARE\\BIN\\A.DLL")), "content of a.dll");
  // -1 marks the failed record save; compare the 0 left when no record is reached.
  EXPECT_EQ(run.state.PackageId, -1);
  EXPECT_EQ(run.t.ui.resultWindows, 1);
  EXPECT_EQ(run.t.ui.resultLines, lines);
  EXPECT_EQ(run.t.ui.resultTitle, "安装结果");
  EXPECT_EQ(run.t.ui.statuses.back(), "安装完毕");
  EXPECT_TRUE(run.LogHas("End Time"));
}

TEST(ModMainTest, AnUnexpectedErrorEndsTheRunWithoutFooterAndClosesTheScopeAsFailed) {
  DriverRun run(kList,
                [](InstallServices&, const std::string&, int32_t, std::shared_ptr<Collection>&,
                   const auto&) -> bool {
                  throw Z5Error(errnum::kPermissionDenied, "clsFile", "Permission denied");
                });
  run.Middleware();
  run.Write(kList, ListWith("File 1=A\r\n"));
  // Main returns kUnexpectedError and keeps the thrown error's number and description for the
  // caller to read.
  EXPECT_EQ(run.driver.Main(), static_cast<int>(RunExit::kUnexpectedError));
  EXPECT_EQ(run.driver.UnexpectedError().Number, errnum::kPermissionDenied);
  EXPECT_EQ(run.driver.UnexpectedError().Description, "Permission denied");
  // The error cuts the run short: no footer, no result window, and the progress window stays
  // loaded, unlike the invalid-list run that unloads it.
  EXPECT_FALSE(run.LogHas("End Time"));
  EXPECT_EQ(run.t.ui.resultWindows, 0);
  EXPECT_TRUE(run.t.ui.progressShown);  // left loaded
  ASSERT_FALSE(run.t.trace.calls.empty());
  // The trace scope opened for InstallWork is still closed; its last entry differs from the
  // refused run's "end 1 0" in the final field.
  EXPECT_EQ(run.t.trace.calls.front(), "start Z5PAVInstall.modMain.InstallWork");
  EXPECT_EQ(run.t.trace.calls.back(), "end 1 1");
}

TEST(ModMainTest, ARefusedMachineShowsTheRefusalAndEndsBeforeTheCopyAndTheRecord) {
  DriverRun run(kList);
  // Registers the QRA middleware product with version 4.0 at C:\Z5\MIDDLEWARE, which the run
  // refuses.
  run.Product("SOFTWARE\\VORANTE\\VXMIDDLEWARE\\QRA", "4.0", "C:\\Z5\\MIDDLEWARE");
  run.Write(kList, ListWith("File 1=A\r\n"));
  EXPECT_EQ(run.driver.Main(), static_cast<int>(RunExit::kMachineRefused));
  ASSERT_EQ(run.t.ui.messages.size(), 1u);
  EXPECT_EQ(run.t.ui.messages[0].text,
            "当前机器不是Z5中间层服务器，请到Z5中间层服务器安装PAV部署安装包！");
  EXPECT_EQ(run.t.ui.messages[0].style, 48);
  EXPECT_EQ(run.t.ui.messages[0].title, "Vorante提示");
  std::vector<std::string> steps = run.Steps();
  // Seven steps in all; the fourth shows VERSION ERROR where the middleware path would be.
  ASSERT_EQ(steps.size(), 7u);
  EXPECT_EQ(steps[3], "Vorante Z/5 中间层安装路径为：VERSION ERROR");
  EXPECT_TRUE(run.LogHas("End Time"));
  // The refusal comes before the list's copy into the knowledge base and before the package
  // record, so no folder exists and PackageId stays 0.
  EXPECT_FALSE(HostExists(run.t.machine.Host("C:\\Z5\\MIDDLEWARE\\Z5PAV")));
  EXPECT_EQ(run.state.PackageId, 0);
  EXPECT_EQ(run.t.trace.calls.back(), "end 1 0");
}

}  // namespace
}  // namespace z5::test
