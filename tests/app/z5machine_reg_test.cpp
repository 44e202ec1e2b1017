// z5machine reg, run as the administrator runs it, on the machine that Z5_MACHINE names.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace z5 {
namespace {

// Each test gets its own temporary directory with a machine initialised at "m". The helpers run
// the z5machine binary as a child process, so the exit code, stdout and stderr are checked as a
// user would see them.
class Z5MachineReg : public ::testing::Test {
 protected:
  // A failing init stops the test through ASSERT, so no test body runs against a machine that was
  // never created.
  void SetUp() override {
    auto r = test::RunProgram(test::BinaryPath("z5machine"), {"init", dir / "m"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  // Prepends "reg", so callers pass only the sub-command and its arguments. The machine is chosen
  // only through the Z5_MACHINE environment variable; passing "other" targets a second machine,
  // which the test must initialise first.
  test::ProgramResult Reg(std::vector<std::string> args, const std::string& machine = "m") {
    args.insert(args.begin(), "reg");
    return test::RunProgram(test::BinaryPath("z5machine"), args, {{"Z5_MACHINE", dir / machine}});
  }
  // Reads the machine's HKLM hive file as text. Tests compare snapshots of it, taken before and
  // after a failing command, to show that nothing was written.
  std::string Hive(const std::string& machine = "m") {
    return test::ReadText(dir / (machine + "/registry/HKLM.reg"));
  }
  test::TempDir dir;
};

// Checks values that init writes without any add: the product type, a class key's default value
// and a path under CurrentVersion.
TEST_F(Z5MachineReg, AFreshMachineIsAServerWithItsComponentsRegistered) {
  auto r =
      Reg({"query", "HKLM\\System\\CurrentControlSet\\Control\\ProductOptions", "ProductType"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("    ProductType    REG_SZ    ServerNT\n"), std::string::npos) << r.out;
  // Uses the long root name and an empty value name, which asks for the key's default value,
  // printed as "(Default)".
  r = Reg({"query", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\VXLogin.clsLogin", ""});
  EXPECT_NE(r.out.find("(Default)    REG_SZ    VXLogin.clsLogin"), std::string::npos) << r.out;
  // A query without a value name lists every value of the key.
  r = Reg({"query", "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"});
  EXPECT_NE(r.out.find("ProgramFilesDir    REG_SZ    C:\\Program Files\n"), std::string::npos);
}

TEST_F(Z5MachineReg, AddsEveryTypeAndShowsIt) {
  // Each case pairs the arguments after the key with the line that query prints. Type names are
  // accepted in any case. Binary input may use commas and either case, and is shown as upper-case
  // hex. DWORDs show in lower-case hex, so -1 wraps to 0xffffffff and 258 shows as 0x102. The last
  // case gives only an empty name, which sets an empty default REG_SZ.
  const struct {
    std::vector<std::string> add;
    std::string shown;
  } cases[] = {
      {{"Text", "REG_SZ", "中文 text"}, "Text    REG_SZ    中文 text"},
      {{"Path", "reg_expand_sz", "%SystemRoot%\\x"}, "Path    REG_EXPAND_SZ    %SystemRoot%\\x"},
      {{"Bin", "REG_BINARY", "01,ab,FF"}, "Bin    REG_BINARY    01ABFF"},
      {{"Num", "REG_DWORD", "0x2A"}, "Num    REG_DWORD    0x2a"},
      {{"Neg", "REG_DWORD", "-1"}, "Neg    REG_DWORD    0xffffffff"},
      {{"Big", "REG_DWORD_BIG_ENDIAN", "258"}, "Big    REG_DWORD_BIG_ENDIAN    0x102"},
      {{"Many", "REG_MULTI_SZ", "a\\0b"}, "Many    REG_MULTI_SZ    a\\0b"},
      {{"Q", "REG_QWORD", "4294967296"}, "Q    REG_QWORD    0x100000000"},
      {{""}, "(Default)    REG_SZ    \n"},
  };
  // EXPECT rather than ASSERT, so one failing add still lets the remaining types be tried and
  // reported.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"add", "HKLM\\SOFTWARE\\Demo"};
    args.insert(args.end(), c.add.begin(), c.add.end());
    auto r = Reg(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
  auto r = Reg({"query", "HKLM\\SOFTWARE\\Demo"});
  // Matching by substring does not depend on the order in which query lists the values.
  for (const auto& c : cases) EXPECT_NE(r.out.find(c.shown), std::string::npos) << c.shown;

  // Each case must fail with exit code 1 and a message. 4294967296 is one past the largest DWORD,
  // "12x" is not a number, "0g" is not hex, "012" has an odd number of digits, and the type name
  // is unknown.
  for (const auto& bad : std::vector<std::vector<std::string>>{{"N", "REG_DWORD", "4294967296"},
                                                               {"N", "REG_DWORD", "12x"},
                                                               {"N", "REG_BINARY", "0g"},
                                                               {"N", "REG_BINARY", "012"},
                                                               {"N", "REG_WHATEVER", "1"}}) {
    std::vector<std::string> args = {"add", "HKLM\\SOFTWARE\\Demo"};
    args.insert(args.end(), bad.begin(), bad.end());
    auto failed = Reg(args);
    EXPECT_EQ(failed.exitCode, 1) << bad[2];
    EXPECT_FALSE(failed.err.empty());
  }
  // Every bad case used the name "N", so a failing query for it shows that no refused add stored a
  // value.
  EXPECT_EQ(Reg({"query", "HKLM\\SOFTWARE\\Demo", "N"}).exitCode, 1);
}

// Exports a subtree, imports it into a fresh machine and exports it again. Equal files show that
// import loses nothing: non-ASCII text, a binary value longer than one export line, a multi-string
// and a key with no values.
TEST_F(Z5MachineReg, ExportImportedIntoAnotherMachineExportsTheSame) {
  // An entry with one element only creates the key; the others carry the name, type and data.
  for (const auto& add : std::vector<std::vector<std::string>>{
           {"HKLM\\SOFTWARE\\VORANTE\\Z5\\Middleware", "Path", "REG_SZ", "C:\\Z5\\中间层"},
           {"HKLM\\SOFTWARE\\VORANTE\\Z5\\Middleware", "Expand", "REG_EXPAND_SZ", "%TEMP%\\z"},
           {"HKLM\\SOFTWARE\\VORANTE\\Z5\\Middleware", "Blob", "REG_BINARY",
            "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f2021222324252627"},
           {"HKLM\\SOFTWARE\\VORANTE\\Z5", "Version", "REG_DWORD", "7"},
           {"HKLM\\SOFTWARE\\VORANTE\\Z5", "List", "REG_MULTI_SZ", "x\\0y"},
           {"HKLM\\SOFTWARE\\VORANTE\\Z5\\Empty"}}) {
    std::vector<std::string> args = {"add"};
    args.insert(args.end(), add.begin(), add.end());
    ASSERT_EQ(Reg(args).exitCode, 0);
  }
  // The path is given in lower case, yet the expected header uses the stored case. Lookup ignores
  // case, while export keeps names as stored.
  auto r = Reg({"export", "hklm\\software\\vorante", dir / "first.reg"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string first = test::ReadText(dir / "first.reg");
  // rfind at position 0 only tests the start of the file: REGEDIT4, a blank line, then the first
  // key, all with CRLF line ends.
  EXPECT_EQ(first.rfind("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\VORANTE]\r\n", 0), 0u)
      << first;

  // Initialised directly, since Reg only runs the reg command.
  ASSERT_EQ(test::RunProgram(test::BinaryPath("z5machine"), {"init", dir / "other"}).exitCode, 0);
  r = Reg({"import", dir / "first.reg"}, "other");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = Reg({"export", "HKLM\\SOFTWARE\\VORANTE", dir / "second.reg"}, "other");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(test::ReadText(dir / "second.reg"), first);
  // The query output must match as well, which checks the imported values themselves and not only
  // their export.
  EXPECT_EQ(Reg({"query", "HKLM\\SOFTWARE\\VORANTE\\Z5\\Middleware"}, "other").out,
            Reg({"query", "HKLM\\SOFTWARE\\VORANTE\\Z5\\Middleware"}).out);
}

// The bytes of a file that the platform's registry editor writes by default: UTF-16LE with its
// byte-order mark.
std::string Utf16File(const std::u16string& text) {
  // The UTF-16LE byte-order mark, bytes FF FE.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    // Each code unit is written low byte first. A character outside the basic plane is already two
    // surrogate units in a u16string, so it needs no special case.
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

TEST_F(Z5MachineReg, ImportsAndExportsUnicodeFilesByteForByte) {
  // String types in hex are UTF-16 in this format: "%TEMP%\z" and the list "x", "中".
  const std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n\r\n"
      u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\VORANTE\\Z5]\r\n"
      u"\"Path\"=\"C:\\\\Z5\\\\中间层\"\r\n"
      u"\"Version\"=dword:00000007\r\n"
      u"\"Expand\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,7a,00,00,00\r\n"
      u"\"List\"=hex(7):78,00,00,00,2d,4e,00,00,00,00\r\n"
      u"\r\n"
      u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\VORANTE\\Z5\\Empty]\r\n"
      u"\r\n";
  std::string unicode = Utf16File(text);
  test::WriteText(dir / "regedit.reg", unicode);
  auto r = Reg({"import", dir / "regedit.reg"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = Reg({"query", "HKLM\\SOFTWARE\\VORANTE\\Z5"});
  EXPECT_NE(r.out.find("    Path    REG_SZ    C:\\Z5\\中间层\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("    Expand    REG_EXPAND_SZ    %TEMP%\\z\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("    List    REG_MULTI_SZ    x\\0中\n"), std::string::npos) << r.out;

  // Back out in the same format, the same bytes; as REGEDIT4 by default, in the code page.
  ASSERT_EQ(Reg({"export", "HKLM\\SOFTWARE\\VORANTE\\Z5", dir / "again.reg", "--unicode"}).exitCode,
            0);
  // The Unicode export must reproduce the imported bytes exactly, including key order, value order
  // and hex layout.
  EXPECT_EQ(test::ReadText(dir / "again.reg"), unicode);
  ASSERT_EQ(Reg({"export", "HKLM\\SOFTWARE\\VORANTE\\Z5", dir / "ansi.reg"}).exitCode, 0);
  std::string ansi = test::ReadText(dir / "ansi.reg");
  EXPECT_EQ(ansi.rfind("REGEDIT4\r\n", 0), 0u) << ansi;
  // In the REGEDIT4 export the hex(7) data is in the code page rather than UTF-16, so it is
  // shorter than in the Unicode file.
  EXPECT_NE(ansi.find("\"List\"=hex(7):78,00,d6,d0,00,00\r\n"), std::string::npos) << ansi;

  // The REGEDIT4 file round-trips through another machine too.
  ASSERT_EQ(test::RunProgram(test::BinaryPath("z5machine"), {"init", dir / "other"}).exitCode, 0);
  ASSERT_EQ(Reg({"import", dir / "ansi.reg"}, "other").exitCode, 0);
  ASSERT_EQ(Reg({"export", "HKLM\\SOFTWARE\\VORANTE\\Z5", dir / "ansi2.reg"}, "other").exitCode, 0);
  // The second machine's exports equal the first's in both formats.
  EXPECT_EQ(test::ReadText(dir / "ansi2.reg"), ansi);
  ASSERT_EQ(
      Reg({"export", "HKLM\\SOFTWARE\\VORANTE\\Z5", dir / "u2.reg", "--unicode"}, "other").exitCode,
      0);
  EXPECT_EQ(test::ReadText(dir / "u2.reg"), unicode);

  // Text that the code page cannot hold is refused with its line; nothing is imported.
  std::string before = Hive();
  test::WriteText(dir / "emoji.reg",
                  Utf16File(u"Windows Registry Editor Version 5.00\r\n\r\n"
                            u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\New]\r\n\"A\"=\"\U0001F600\"\r\n"));
  r = Reg({"import", dir / "emoji.reg"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("line 4: the line holds characters that code page 936 cannot represent"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Hive(), before);
}

// The first value line is valid and the second is not. An unchanged hive shows that import is all
// or nothing rather than stopping partway.
TEST_F(Z5MachineReg, AMalformedImportChangesNothingAndNamesTheLine) {
  test::WriteText(dir / "bad.reg",
                  "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\New]\r\n\"A\"=\"1\"\r\n"
                  "\"B\"=dword:xyz\r\n");
  std::string before = Hive();
  auto r = Reg({"import", dir / "bad.reg"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("line 5"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing was imported"), std::string::npos) << r.err;
  EXPECT_EQ(Hive(), before);
}

TEST_F(Z5MachineReg, DeletesKeysWithTheirSubKeysAndSingleValues) {
  // A single add creates Gone together with its nested sub-keys.
  ASSERT_EQ(Reg({"add", "HKLM\\SOFTWARE\\Gone\\Deep\\Er"}).exitCode, 0);
  ASSERT_EQ(Reg({"add", "HKLM\\SOFTWARE\\Gone", "V", "REG_SZ", "x"}).exitCode, 0);
  ASSERT_EQ(Reg({"add", "HKLM\\SOFTWARE\\Gone", "W", "REG_SZ", "y"}).exitCode, 0);
  EXPECT_EQ(Reg({"delete", "HKLM\\SOFTWARE\\Gone", "V"}).exitCode, 0);
  auto r = Reg({"query", "HKLM\\SOFTWARE\\Gone"});
  // The surrounding spaces match only a value line named V, not a name that merely contains the
  // letter.
  EXPECT_EQ(r.out.find("    V "), std::string::npos);
  EXPECT_NE(r.out.find("    W "), std::string::npos);
  EXPECT_EQ(Reg({"delete", "HKLM\\SOFTWARE\\Gone"}).exitCode, 0);
  // Searching the hive file shows that the key and its sub-keys are gone from storage, not only
  // from query output.
  EXPECT_EQ(Hive().find("Gone"), std::string::npos);
  r = Reg({"delete", "HKLM\\SOFTWARE\\Gone"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("unable to find"), std::string::npos) << r.err;
  // Deleting a class key unregisters the component.
  EXPECT_EQ(Reg({"delete", "HKLM\\SOFTWARE\\Classes\\VXLogMsg.Log"}).exitCode, 0);
  // The closing bracket limits the match to a key path ending in that name.
  EXPECT_EQ(Hive().find("VXLogMsg.Log]"), std::string::npos);
}

// Each case must exit with code 1 and a message containing the given text. The cases are: a root
// other than HKLM, a path with no root, deleting the root itself, exporting a missing key,
// importing a missing file, and a machine never initialised, whose message names the init command.
TEST_F(Z5MachineReg, RefusesWhatItCannotDo) {
  const struct {
    std::vector<std::string> args;
    std::string machine;
    const char* message;
  } cases[] = {
      {{"query", "HKCU\\Software"}, "m", "only HKEY_LOCAL_MACHINE"},
      {{"query", "SOFTWARE\\X"}, "m", "root key"},
      {{"delete", "HKLM"}, "m", "Access is denied"},
      {{"export", "HKLM\\SOFTWARE\\Missing", "x.reg"}, "m", "unable to find"},
      {{"import", "missing.reg"}, "m", "missing.reg"},
      {{"query", "HKLM\\SOFTWARE"}, "nowhere", "z5machine init"},
  };
  for (const auto& c : cases) {
    auto r = Reg(c.args, c.machine);
    // args[1] is the key or file, which tells the cases apart in a failure message.
    EXPECT_EQ(r.exitCode, 1) << c.args[1];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace z5
