// z5machine ini, run as an administrator runs it, on a fresh machine.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace z5 {
namespace {

class Z5MachineIni : public ::testing::Test {
 protected:
  void SetUp() override {
    auto r = test::RunProgram(test::BinaryPath("z5machine"), {"init", dir / "m"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  // "ini" is put first, so callers pass only the subcommand and its arguments.
  test::ProgramResult Ini(std::vector<std::string> args) {
    args.insert(args.begin(), "ini");
    return test::RunProgram(test::BinaryPath("z5machine"), args, {{"Z5_MACHINE", dir / "m"}});
  }
  std::string DriveC(const std::string& name) { return dir / ("m/drive_c/" + name); }

  test::TempDir dir;
};

TEST_F(Z5MachineIni, WritesAndReadsWithTheInstallersRules) {
  // The three writes name the file as C:\LIST.INI, c:\list.ini and C:\list.ini, and all of them
  // reach one file.
  auto r = Ini({"set", "C:\\LIST.INI", "Common", "Name", "演示包"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(Ini({"set", "c:\\list.ini", "Common", "Long", std::string(300, 'x')}).exitCode, 0);
  // Only the first '=' of a stored line separates key from value, so the value "a=b=c" is read
  // back whole.
  ASSERT_EQ(Ini({"set", "C:\\list.ini", "Files", "1", "a=b=c"}).exitCode, 0);
  // Stored in the machine's code page (GBK), in a file found without regard to case.
  EXPECT_EQ(test::ReadText(DriveC("LIST.INI")),
            "[Common]\r\nName=\xD1\xDD\xCA\xBE\xB0\xFC\r\nLong=" + std::string(300, 'x') +
                "\r\n[Files]\r\n1=a=b=c\r\n");
  EXPECT_EQ(Ini({"get", "C:\\LIST.INI", "COMMON", "name"}).out, "演示包\n");
  // The whole 300-character value is stored, but a read returns only its first 254 characters.
  EXPECT_EQ(Ini({"get", "C:\\LIST.INI", "Common", "Long"}).out, std::string(254, 'x') + "\n");
  // A host path also works, and --default is printed when the key is missing.
  EXPECT_EQ(Ini({"get", DriveC("LIST.INI"), "Common", "Missing", "--default", "NOFILE"}).out,
            "NOFILE\n");
  EXPECT_EQ(Ini({"sections", "C:\\LIST.INI"}).out, "Common\nFiles\n");
  EXPECT_EQ(Ini({"section", "C:\\LIST.INI", "files"}).out, "1=a=b=c\n");

  ASSERT_EQ(Ini({"delete", "C:\\LIST.INI", "Common", "Long"}).exitCode, 0);
  // Without a key, delete removes the whole section.
  ASSERT_EQ(Ini({"delete", "C:\\LIST.INI", "Files"}).exitCode, 0);
  EXPECT_EQ(test::ReadText(DriveC("LIST.INI")), "[Common]\r\nName=\xD1\xDD\xCA\xBE\xB0\xFC\r\n");
}

TEST_F(Z5MachineIni, FailsWithTheErrorText) {
  // The key "Empty" is stored with an empty value, and `get` treats it like a missing key: it
  // prints the default or an empty line and reports that nothing is stored there.
  test::WriteText(DriveC("a.ini"), "[S]\r\nEmpty=\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string error;
    std::string out = "";  // what the installer reads there
  } cases[] = {
      {{"get", "C:\\a.ini", "S", "Missing"}, "nothing is stored there", "\n"},
      {{"get", "C:\\a.ini", "S", "Empty", "--default", "NOFILE"},
       "nothing is stored there",
       "NOFILE\n"},
      {{"get", "C:\\none.ini", "S", "K"}, "The system cannot find the file specified.", "\n"},
      {{"sections", "C:\\none.ini"}, "The system cannot find the file specified. (error 2)"},
      {{"set", "C:\\no\\a.ini", "S", "K", "V"}, "The system cannot find the path specified."},
      {{"set", "C:\\a.ini", "S", "a=b", "V"}, "The parameter is incorrect."},
      {{"get", "Q:\\a.ini", "S", "K"}, "The system cannot find the path specified.", "\n"},
  };
  for (const Case& c : cases) {
    auto r = Ini(c.args);
    EXPECT_NE(r.exitCode, 0) << c.args[1];
    // Even a failing `get` prints what the installer would read (an empty line or the default),
    // while `sections` and `set` print nothing.
    EXPECT_EQ(r.out, c.out) << c.args[1];
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
  auto r = test::RunProgram(test::BinaryPath("z5machine"), {"ini", "sections", "C:\\a.ini"},
                            {{"Z5_MACHINE", dir / "nowhere"}});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("no machine"), std::string::npos) << r.err;
}

// The install log of a long run holds far more than the installer's own section buffer.
TEST_F(Z5MachineIni, PrintsAWholeSectionOfAnyLength) {
  // The 2000 lines are at least 42 bytes each with CRLF, more than 84,000 bytes in one section.
  std::string text = "[Run]\r\n", expected;
  for (int n = 1; n <= 2000; ++n) {
    std::string line = "Step " + std::to_string(n) + "=copied C:\\Z5\\MIDDLEWARE\\FILE" +
                       std::to_string(n) + ".DLL";
    text += line + "\r\n";
    expected += line + "\n";
  }
  // A section after [Run] checks that the read stops at the next header.
  test::WriteText(DriveC("LONG.LOG"), text + "[Next]\r\nA=1\r\n");
  auto r = Ini({"section", "C:\\LONG.LOG", "Run"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(Ini({"sections", "C:\\LONG.LOG"}).out, "Run\nNext\n");
}

TEST_F(Z5MachineIni, ParallelWritersKeepEachOthersKeys) {
  // Twenty processes write one key each into the same file at the same time.
  std::string script =
      "for i in $(seq 1 20); do \"$0\" ini set 'C:\\log.ini' Run \"Step $i\" \"done $i\" & done; "
      "wait";
  // The z5machine path is passed after the script and becomes $0; twenty background jobs each set
  // one key, and `wait` holds the shell until all of them end.
  auto r = test::RunProgram("/bin/sh", {"-c", script, test::BinaryPath("z5machine")},
                            {{"Z5_MACHINE", dir / "m"}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto section = Ini({"section", "C:\\log.ini", "Run"});
  // Every key must be present: a writer that wrote back an older copy of the file would lose the
  // keys that others had added.
  for (int i = 1; i <= 20; ++i) {
    std::string line = "Step " + std::to_string(i) + "=done " + std::to_string(i) + "\n";
    EXPECT_NE(section.out.find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace z5
