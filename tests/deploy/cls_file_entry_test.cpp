// clsFile::File: reading one entry of a real install list, its key rules, its log lines and its
// failures (one result line each, and an entry that failed is not installed).
#include <gtest/gtest.h>

#include "deploy/install_run.h"

namespace z5::test {
namespace {

using Steps = std::vector<std::pair<std::string, bool>>;

// What an entry's getters say.
struct Fields {
  // Holds what an entry's getters return, in FieldsOf's order, so one comparison checks every
  // getter at once.
  std::string sourcePath, targetPath, sourceName, targetName, comPackName;
  int32_t overWrite = 0;
  bool selfRegisted = false, registedCom = false, registedVbr = false;
  // Memberwise equality for EXPECT_EQ; the operator<< below lets a mismatch be printed.
  bool operator==(const Fields&) const = default;
};

Fields FieldsOf(const clsFile& f) {
  return {f.SourcePath(), f.TargetPath(),   f.SourceName(),  f.TargetName(), f.ComPackName(),
          f.OverWrite(),  f.SelfRegisted(), f.RegistedCOM(), f.RegistedVBR()};
}

std::ostream& operator<<(std::ostream& os, const Fields& f) {
  // The number and the three bools are printed with no separator, each bool as 1 or 0: overWrite 3
  // with true, false, false ends "|3100]".
  return os << "[" << f.sourcePath << "|" << f.targetPath << "|" << f.sourceName << "|"
            << f.targetName << "|" << f.comPackName << "|" << f.overWrite << f.selfRegisted
            << f.registedCom << f.registedVbr << "]";
}

// The lower-case source path lets the cases show that paths come out upper-cased; most cases add
// their names to this base.
const Keys kPaths = {{"SetupType", "file"}, {"SourcePath", "%app%\\bin"}, {"TargetPath", "%TEMP%"}};

// Takes the base by value, so kPaths itself is never changed; the extra keys follow the base ones.
Keys With(Keys keys, const Keys& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

TEST(ClsFileEntry, KeysBecomeFieldsByTheirRules) {
  InstallRun run;
  // The cases show the value rules. OverWrite "\" 3 \"" gives 3, but "03" and "two" give 0. A flag
  // is true only for the word true, in any case and with blanks around it, never for "1", "yes" or
  // "Y".
  struct Case {
    Keys keys;
    Fields fields;
  } cases[] = {
      // Paths and names upper-cased; the target name defaults to the source name.
      {With(kPaths, {{"SourceName", "a.dll"}}),
       {"%APP%\\BIN", "%TEMP%", "A.DLL", "A.DLL", "", 0, false, false, false}},
      // The source name is not trimmed (the quotes keep its blank), the target name is.
      {With(kPaths, {{"SourceName", "\" a.dll\""}, {"TargetName", "\"  b.dll  \""}}),
       {"%APP%\\BIN", "%TEMP%", " A.DLL", "B.DLL", "", 0, false, false, false}},
      {With(kPaths, {{"SourceName", "\" a.dll\""}, {"TargetName", "\"   \""}}),
       {"%APP%\\BIN", "%TEMP%", " A.DLL", " A.DLL", "", 0, false, false, false}},
      {With(kPaths, {{"SourceName", "A"},
                     {"OverWrite", "\" 3 \""},
                     {"SelfRegisted", " tRuE "},
                     {"RegistedCOM", "1"},
                     {"RegistedVBR", "yes"},
                     {"ComPackName", " My Pack "}}),
       {"%APP%\\BIN", "%TEMP%", "A", "A", "My Pack", 3, true, false, false}},
      {With(kPaths, {{"SourceName", "A"}, {"OverWrite", "03"}, {"RegistedVBR", "TRUE"}}),
       {"%APP%\\BIN", "%TEMP%", "A", "A", "", 0, false, false, true}},
      {With(kPaths, {{"SourceName", "A"}, {"OverWrite", "two"}, {"SelfRegisted", "Y"}}),
       {"%APP%\\BIN", "%TEMP%", "A", "A", "", 0, false, false, false}},
      {With(kPaths, {{"SourceName", "A"}, {"OverWrite", "4"}}),
       {"%APP%\\BIN", "%TEMP%", "A", "A", "", 4, false, false, false}},
      // A component file: the middleware's package list wins over the entry's own name...
      {With(kPaths,
            {{"SourceName", "z5demosvr.dll"}, {"RegistedCOM", "true"}, {"ComPackName", "Other"}}),
       {"%APP%\\BIN", "%TEMP%", "Z5DEMOSVR.DLL", "Z5DEMOSVR.DLL", "Z5Middleware", 0, false, true,
        false}},
      // ... which is used when the list does not name the file,
      {With(kPaths, {{"SourceName", "x.dll"}, {"RegistedCOM", "true"}, {"ComPackName", "Other"}}),
       {"%APP%\\BIN", "%TEMP%", "X.DLL", "X.DLL", "Other", 0, false, true, false}},
      // ... and the list is not asked for a file that is not a component.
      {With(kPaths, {{"SourceName", "z5demosvr.dll"}, {"ComPackName", "Other"}}),
       {"%APP%\\BIN", "%TEMP%", "Z5DEMOSVR.DLL", "Z5DEMOSVR.DLL", "Other", 0, false, false, false}},
  };
  // Every entry goes into one list, written once; each case then reads its own entry by name.
  for (size_t i = 0; i < std::size(cases); ++i) run.Entry("E" + std::to_string(i), cases[i].keys);
  run.WriteList();
  for (size_t i = 0; i < std::size(cases); ++i) {
    // A fresh clsFile for each entry, so nothing read for one case carries into the next.
    clsFile f(run.services);
    f.File("E" + std::to_string(i));
    EXPECT_EQ(f.File(), "E" + std::to_string(i));
    EXPECT_EQ(FieldsOf(f), cases[i].fields) << i;
  }
  // Entries that read well add no result line.
  EXPECT_TRUE(run.t.steps.ResultLines().empty());
}

TEST(ClsFileEntry, LogsEveryKeyAsRead) {
  InstallRun run;
  run.Entry("Server", {{"SetupType", "File"},
                       {"SourcePath", "%APP%"},
                       {"TargetPath", "%VXMIDDLEWARE%\\"},
                       {"SourceName", "z5demosvr.dll"},
                       {"OverWrite", "1"},
                       {"RegistedCOM", "True"}});
  run.WriteList();
  clsFile f(run.services);
  f.File("Server");
  // Each key is logged as read, with its normalised value: SetupType "File" as FILE, names
  // upper-cased, TargetName defaulted, unset flags as False, and ComPackName as the package list
  // gives it. None of these lines is a result (false).
  EXPECT_EQ(run.t.steps.steps, (Steps{{"读取 [ Server ]", false},
                                      {"SetupType: FILE", false},
                                      {"SourcePath: %APP%", false},
                                      {"TargetPath: %VXMIDDLEWARE%\\", false},
                                      {"SourceName: Z5DEMOSVR.DLL", false},
                                      {"TargetName: Z5DEMOSVR.DLL", false},
                                      {"OverWrite: 1", false},
                                      {"SelfRegisted: False", false},
                                      {"RegistedCOM: True", false},
                                      {"RegistedVBR: False", false},
                                      {"ComPackName: Z5Middleware", false}}));
  // One scope, for File, ending with 0 because reading succeeded.
  EXPECT_EQ(run.Scopes(), std::vector<std::string>{"Z5PAVInstall.clsFile.File 0"});
}

// Every bad entry gives one result line, and an entry that failed is not installed: the install
// run calls Install whenever the target folder was read, and nothing may be touched then.
TEST(ClsFileEntry, ABadEntryIsOneResultLineAndIsNotInstalled) {
  InstallRun run;
  run.WriteFile("C:\\PKG\\A.DLL", "a");
  const std::string failed = "读取文件信息时出现错误: ";
  const std::string badName = "”无效：只能是一个文件名，不能含有 \\、/、: 或 ..";
  // Keys are read in order (SetupType, SourcePath, TargetPath, then the names), and reading stops
  // at the first failure. A missing TargetPath leaves only sourcePath set, and a bad source name
  // leaves targetName empty.
  struct Case {
    Keys keys;
    std::string line;
    Fields fields;  // what was read before the failure
  } cases[] = {
      {{{"SourcePath", "%APP%"}}, failed + "没有设置源文件类型", {}},
      {{{"SetupType", ""}, {"SourcePath", "%APP%"}}, failed + "没有设置源文件类型", {}},
      {{{"SetupType", "FILE"}, {"TargetPath", "%APP%"}}, failed + "没有设置文件源路径", {}},
      {{{"SetupType", "FILE"}, {"SourcePath", "%APP%"}},
       failed + "没有设置文件目标路径",
       {"%APP%", "", "", "", "", 0, false, false, false}},
      {{{"SetupType", "FILE"}, {"SourcePath", "%APP%"}, {"TargetPath", "%WINDOWS%"}},
       failed + "没有设置文件名",
       {"%APP%", "%WINDOWS%", "", "", "", 0, false, false, false}},
      {With(kPaths, {{"SourceName", "..\\..\\A.DLL"}}),
       failed + "名称“..\\..\\A.DLL" + badName,
       {"%APP%\\BIN", "%TEMP%", "..\\..\\A.DLL", "", "", 0, false, false, false}},
      {With(kPaths, {{"SourceName", "A.DLL"}, {"TargetName", "sub/a.dll"}}),
       failed + "名称“SUB/A.DLL" + badName,
       {"%APP%\\BIN", "%TEMP%", "A.DLL", "SUB/A.DLL", "", 0, false, false, false}},
      {With(kPaths, {{"SourceName", "A.DLL"}, {"TargetName", ".."}}),
       failed + "名称“.." + badName,
       {"%APP%\\BIN", "%TEMP%", "A.DLL", "..", "", 0, false, false, false}},
      {With(kPaths, {{"SourceName", "C:A.DLL"}}),
       failed + "名称“C:A.DLL" + badName,
       {"%APP%\\BIN", "%TEMP%", "C:A.DLL", "", "", 0, false, false, false}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) run.Entry("E" + std::to_string(i), cases[i].keys);
  run.WriteList();
  // Every file below drive C before any case, compared at the end to show that no failing entry
  // wrote anything.
  const auto before = InstallRun::FilesBelow(run.t.machine.Root() + "/drive_c");
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Clears what the last case left, so the result line and scopes checked are this entry's
    // alone.
    run.Forget();
    // Install returns the clsFile it used, so its getters show how far reading got before the
    // failure.
    auto f = run.Install("E" + std::to_string(i));
    EXPECT_EQ(run.t.steps.ResultLines(), std::vector<std::string>{cases[i].line}) << i;
    EXPECT_EQ(FieldsOf(*f), cases[i].fields) << i;
    // The only scope is File's, ending with 1: Install's own scope never starts after a failed
    // read.
    EXPECT_EQ(run.Scopes(), std::vector<std::string>{"Z5PAVInstall.clsFile.File 1"}) << i;
  }
  EXPECT_EQ(InstallRun::FilesBelow(run.t.machine.Root() + "/drive_c"), before);
}

TEST(ClsFileEntry, AListThatIsNoTextGivesOneLinePerEntry) {
  InstallRun run;
  // The list file mixes a NUL and other non-text bytes around a section named E1 that has only
  // SetupType.
  std::string binary = "MZ\x90";
  binary += std::string(1, '\0') + "\x03[E1]\r\nSetupType=FILE\r\n\xff\xfe";
  run.WriteFile(kListPath, binary);
  auto f = run.Install("E1");
  // SetupType is not found in it, so the line is the same missing-type line the bad-entry test
  // gives, and TargetPath stays empty.
  EXPECT_EQ(run.t.steps.ResultLines(),
            std::vector<std::string>{"读取文件信息时出现错误: 没有设置源文件类型"});
  EXPECT_EQ(f->TargetPath(), "");
}

}  // namespace
}  // namespace z5::test
