// z5machine check: install lists read with the installer's rules on a demo machine; every entry
// that would be skipped or fail is named, and nothing is installed.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/machine.h"
#include "support/fifo_watch.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace z5::test {
namespace {

// A list for the demo product with one entry "E" made of `body`.
std::string OneEntry(const std::string& body) {
  // Lines end in CRLF, and the Version matches the demo machine's middleware, QRA_5.0, so a case
  // fails only for the fault in its own entry body.
  return "[Common]\r\nVersion=QRA_5.0\r\n[Files]\r\nFile 1=E\r\n[E]\r\n" + body;
}

// A plain file of the package, copied into the client folder.
const std::string kPlain =
    "SetupType=FILE\r\nSourcePath=%APP%\\\r\nSourceName=A.TXT\r\n"
    "TargetPath=%VXPRODUCT%\\\r\n";

class Z5MachineCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Z5({"init", dir / "m", "--demo"}).exitCode, 0);
    DemoProduct();
    std::filesystem::create_directories(dir / "pkg/SUBDIR");
    WriteText(dir / "pkg/A.TXT", "a");
    WriteText(dir / "pkg/Z5DEMOSVR.DLL", "MZ");
    WriteText(dir / "pkg/OTHER.DLL", "MZ");
    WriteText(dir / "pkg/META.JSON", R"({"ClassID": "DEMO", "Caption": "演示"})");
    WriteText(dir / "pkg/BAD.JSON", "{\"ClassID\": \"DEMO\",\n \"Caption\": }");
  }

  // The installed demo product (registry keys and folders) and its component package list, as a
  // demo machine holds them. Written again with the same values, which changes nothing where
  // they are there already.
  void DemoProduct() {
    // Each pair names a product part's registry key and its folder under C:\Z5, and placeholders
    // such as %VXPRODUCT% in a list resolve through these.
    const char* parts[][2] = {{"VXMIDDLEWARE", "MIDDLEWARE"},
                              {"VXPRODUCT", "CLIENT"},
                              {"VXWEBSERVER", "WEB"},
                              {"VXPAV", "PAV"}};
    for (const auto& [key, folder] : parts) {
      // For example, {"VXPRODUCT", "CLIENT"} writes Version 5.0 and Path C:\Z5\CLIENT under
      // ...\VXPRODUCT\QRA and creates m/drive_c/Z5/CLIENT, which is where kPlain's target lands.
      std::string k = std::string("HKLM\\SOFTWARE\\VORANTE\\") + key + "\\QRA";
      ASSERT_EQ(Z5({"reg", "add", k, "Version", "REG_SZ", "5.0"}).exitCode, 0);
      ASSERT_EQ(Z5({"reg", "add", k, "Path", "REG_SZ", std::string("C:\\Z5\\") + folder}).exitCode,
                0);
      std::filesystem::create_directories(dir / (std::string("m/drive_c/Z5/") + folder));
    }
    // This puts Z5DEMOSVR.DLL in the package Z5Middleware of the component package list, so an
    // entry that registers that DLL as COM needs no ComPackName, while OTHER.DLL does.
    const std::string rev = "C:\\Z5\\MIDDLEWARE\\VOZIDUVAZI.REV";
    ASSERT_EQ(Z5({"ini", "set", rev, "Packages", "Package1", "Z5Middleware"}).exitCode, 0);
    ASSERT_EQ(Z5({"ini", "set", rev, "Z5Middleware", "File1", "Z5DEMOSVR.DLL"}).exitCode, 0);
  }

  // Z5_ANSWER is the reply to the installer's question before replacing a file;
  // FindsTargetsThatThePolicyKeeps shows that the empty default counts as no.
  ProgramResult Z5(const std::vector<std::string>& args, const std::string& answer = "") {
    return RunProgram(BinaryPath("z5machine"), args,
                      {{"Z5_MACHINE", dir / "m"}, {"Z5_ANSWER", answer}});
  }
  // Every call rewrites the same list file, replacing the previous case's list, and puts `extra`
  // options after the list's path.
  ProgramResult Check(const std::string& list, std::vector<std::string> extra = {},
                      const std::string& answer = "") {
    WriteText(dir / "pkg/Z5PAVINSTALL.LST", list);
    std::vector<std::string> args = {"check", dir / "pkg/Z5PAVINSTALL.LST"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Z5(args, answer);
  }

  TempDir dir;
};

// The finding lines of a report: those that name a place ("[...]"), notes left out.
std::vector<std::string> Problems(const std::string& out) {
  // The output is split at '\n', and only lines beginning with '[' count, so "note: [E] ..." lines
  // and summaries drop out; for example "note: [E] x\n[E] (File 1): y\n1 problem found" gives
  // {"[E] (File 1): y"}.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    std::string line = out.substr(start, end - start);
    if (!line.empty() && line[0] == '[') lines.push_back(line);
    // When no '\n' is left, `end` is npos, so substr takes the rest as the last line and `start`
    // jumps to the end, which ends the loop.
    start = end == std::string::npos ? out.size() : end + 1;
  }
  return lines;
}

TEST_F(Z5MachineCheck, NamesTheOneThingWrongWithEachList) {
  const std::string common = "[Common]\r\nVersion=QRA_5.0\r\n";
  struct Case {
    const char* what;
    std::string list;
    std::string finding;      // the start of the one problem line
    // `finding` must start the problem line, while `detail` may appear anywhere after it; this
    // lets a case check the tail of a message whose middle holds this run's temporary path, as
    // "Z:" ... "\\pkg\\NOPE.TXT does not exist" does. The empty default always matches.
    std::string detail = "";  // and a part of it after a path of this test's folder
  } cases[] = {
      {"no Version", "[Common]\r\nPackName=P\r\n[Files]\r\nFile 1=E\r\n[E]\r\n" + kPlain,
       "[Common]: \"Version\" is missing or empty: the installer refuses the list"},
      {"empty Version", "[Common]\r\nVersion=  \r\n[Files]\r\nFile 1=E\r\n[E]\r\n" + kPlain,
       "[Common]: \"Version\" is missing or empty"},
      {"PackName climbs",
       "[Common]\r\nVersion=QRA_5.0\r\nPackName=..\\..\\X\r\n[Files]\r\nFile 1=E\r\n[E]\r\n" +
           kPlain,
       "[Common]: \"PackName\" \"..\\..\\X\" is not one folder name: the installer refuses the "
       "list and installs nothing"},
      {"another version", "[Common]\r\nVersion=QRA_4.0\r\n[Files]\r\nFile 1=E\r\n[E]\r\n" + kPlain,
       "[Common]: the machine would be refused: its middleware is QRA_5.0 "
       "(HKEY_LOCAL_MACHINE\\SOFTWARE\\VORANTE\\VXMIDDLEWARE\\QRA), the package is built for "
       "QRA_4.0"},
      {"no entry section", common + "[Files]\r\nFile 1=NOPE\r\n",
       "[NOPE] (File 1): there is no section [NOPE], or it has no keys: the entry is skipped"},
      {"missing keys", OneEntry("SourcePath=%APP%\\\r\nSourceName=A.TXT\r\n"),
       "[E] (File 1): SetupType, TargetPath are missing or empty: the entry is skipped"},
      {"blank SourcePath",
       OneEntry("SetupType=FILE\r\nSourcePath=  \r\nSourceName=A.TXT\r\nTargetPath=%TEMP%\r\n"),
       "[E] (File 1): SourcePath is missing or empty: the entry is skipped"},
      {"no SourceName", OneEntry("SetupType=FILE\r\nSourcePath=%APP%\\\r\nTargetPath=%TEMP%\r\n"),
       "[E] (File 1): SourceName is missing or empty: the entry is installed without a file name "
       "and fails"},
      {"missing source",
       OneEntry("SetupType=FILE\r\nSourcePath=%APP%\\\r\nSourceName=NOPE.TXT\r\n"
                "TargetPath=%VXPRODUCT%\\\r\n"),
       "[E] (File 1): the source file Z:", "\\pkg\\NOPE.TXT does not exist"},
      {"source is a folder",
       OneEntry("SetupType=FILE\r\nSourcePath=%APP%\\\r\nSourceName=SubDir\r\nTargetPath=%TEMP%"
                "\r\n"),
       "[E] (File 1): the source Z:", "\\pkg\\SUBDIR is a folder, not a file"},
      {"missing target folder",
       OneEntry("SetupType=SQLFILE\r\nSourcePath=%APP%\\\r\nSourceName=A.TXT\r\n"
                "TargetPath=%VXMIDDLEWARE%\\BIN\\\r\n"),
       "[E] (File 1): the target folder C:\\Z5\\MIDDLEWARE\\BIN does not exist (the installer "
       "creates no folders): the copy fails"},
      {"unknown placeholder",
       OneEntry("SetupType=FILE\r\nSourcePath=%nowhere%\\X\\\r\nSourceName=A.TXT\r\n"
                "TargetPath=%TEMP%\r\n"),
       "[E] (File 1): SourcePath \"%NOWHERE%\\X\\\" begins with the unknown placeholder %NOWHERE%: "
       "it resolves to nothing"},
      {"lone percent sign",
       OneEntry("SetupType=FILE\r\nSourcePath=%APP%\\\r\nSourceName=A.TXT\r\nTargetPath=%\\\r\n"),
       "[E] (File 1): TargetPath \"%\\\" begins with a lone \"%\""},
      {"product part not installed",
       OneEntry("SetupType=FILE\r\nSourcePath=%APP%\\\r\nSourceName=A.TXT\r\n"
                "TargetPath=%Z5NetSite%\\\r\n"),
       "[E] (File 1): TargetPath \"%Z5NETSITE%\\\": %Z5NETSITE% stands for the net site folder, "
       "which HKEY_LOCAL_MACHINE\\SOFTWARE\\VORANTE\\Z5NetSite\\QRA does not give for QRA_5.0 "
       "(VERSION ERROR)"},
      {"folder in SourceName",
       OneEntry("SetupType=FILE\r\nSourcePath=%APP%\\\r\nSourceName=SubDir\\A.TXT\r\n"
                "TargetPath=%TEMP%\r\n"),
       "[E] (File 1): SourceName \"SubDir\\A.TXT\" holds a folder: names are file names, folders "
       "belong in SourcePath"},
      {"folder in TargetName", OneEntry(kPlain + "TargetName=X/B.TXT\r\n"),
       "[E] (File 1): TargetName \"X/B.TXT\" holds a folder"},
      {"entry after ten missing numbers",
       common + "[Files]\r\nFile 1=E\r\nFile 12=E\r\n[E]\r\n" + kPlain,
       "[E] (File 12): never reached: File 2 to File 11 are missing, and the installer stops "
       "after ten missing numbers in a row"},
      {"key the installer never reads",
       common + "[Files]\r\nFile 1=E\r\nFile 02=E\r\n[E]\r\n" + kPlain,
       "[Files] File 02: the installer never reads this key"},
      {"number given twice", common + "[Files]\r\nFile 1=E\r\nFILE 1=F\r\n[E]\r\n" + kPlain,
       "[Files] FILE 1: File 1 is there twice: only the first counts"},
      {"component in no package",
       OneEntry("SetupType=FILE\r\nSourcePath=%APP%\\\r\nSourceName=OTHER.DLL\r\n"
                "TargetPath=%VXMIDDLEWARE%\\\r\nRegistedCOM=True\r\n"),
       "[E] (File 1): RegistedCOM is TRUE, but OTHER.DLL is in no package of "
       "C:\\Z5\\MIDDLEWARE\\VOZIDUVAZI.REV and the entry has no ComPackName: it cannot be "
       "registered"},
      {"component package not in the catalog",
       OneEntry("SetupType=FILE\r\nSourcePath=%APP%\\\r\nSourceName=OTHER.DLL\r\n"
                "TargetPath=%VXMIDDLEWARE%\\\r\nRegistedCOM=TRUE\r\nComPackName= Nowhere \r\n"),
       "[E] (File 1): the component package \"Nowhere\" is not in the machine's component "
       "catalog: registering fails"},
      {"a host folder as target that does not exist",
       OneEntry("SetupType=FILE\r\nSourcePath=%APP%\\\r\nSourceName=A.TXT\r\nTargetPath=" +
                (dir / "nowhere/") + "\r\n"),
       "[E] (File 1): the target folder /", "/NOWHERE does not exist (the installer creates no "},
      {"metadata that is not JSON",
       OneEntry("SetupType=METADATA\r\nSourcePath=%APP%\\\r\nSourceName=BAD.JSON\r\n"
                "TargetPath=%VXMIDDLEWARE%\\\r\n"),
       "[E] (File 1): the metadata file Z:", "\\pkg\\BAD.JSON cannot be loaded: "},
  };
  for (const Case& c : cases) {
    ProgramResult r = Check(c.list);
    // A single finding already makes the run exit 1.
    EXPECT_EQ(r.exitCode, 1) << c.what << "\n" << r.out << r.err;
    // A refused machine has no middleware folder to show.
    EXPECT_EQ(r.out.find("Middleware folder VERSION ERROR"), std::string::npos) << r.out;
    std::vector<std::string> problems = Problems(r.out);
    // Each list differs from a clean one in one fault only, so exactly one problem line is
    // expected, and the summary must read "1 problem found".
    ASSERT_EQ(problems.size(), 1u) << c.what << "\n" << r.out;
    // rfind with position 0 can match only at the start, so comparing its result with 0 is a
    // prefix test.
    EXPECT_EQ(problems[0].rfind(c.finding, 0), 0u) << c.what << "\n" << problems[0];
    EXPECT_NE(problems[0].find(c.detail), std::string::npos) << c.what << "\n" << problems[0];
    EXPECT_NE(r.out.find("\n1 problem found"), std::string::npos) << c.what << "\n" << r.out;
  }
}

TEST_F(Z5MachineCheck, PassesAListThatInstallsCleanly) {
  // File 1 is followed by File 11: the nine missing numbers 2 to 10 are passed over, whereas the
  // "entry after ten missing numbers" case (2 to 11) is never reached. Names, placeholders and
  // SetupType are given in lower case to show they are read without regard to case.
  std::string list =
      "[Common]\r\nVersion=qra_5.0\r\nPackName=Good\r\n[Files]\r\n"
      // A plain file through a placeholder in lower case, under a trimmed target name.
      "File 1=PLAIN\r\n"
      // Nine missing numbers are passed over.
      "File 11=META\r\nFile 12=COMPONENT\r\nFile 13=OWN_PACKAGE\r\nFile 14=RECORD\r\n"
      "File 15=SCRIPT\r\n"
      "[PLAIN]\r\nSetupType=file\r\nSourcePath=%app%\\\r\nSourceName=a.txt\r\n"
      "TargetPath=%vxproduct%\\\r\nTargetName= a-copy.txt \r\nOverWrite=1\r\n"
      // Published, never copied: its target folder need not exist.
      "[META]\r\nSetupType=METADATA\r\nSourcePath=%APP%\\\r\nSourceName=META.JSON\r\n"
      "TargetPath=%VXMIDDLEWARE%\\NOWHERE\\\r\n"
      // In the component package list.
      "[COMPONENT]\r\nSetupType=FILE\r\nSourcePath=%APP%\\\r\nSourceName=Z5DEMOSVR.DLL\r\n"
      "TargetPath=%VXMIDDLEWARE%\\\r\nRegistedCOM=TRUE\r\n"
      // Not in the list, but with a package of the catalog in any letter case.
      "[OWN_PACKAGE]\r\nSetupType=FILE\r\nSourcePath=%APP%\\\r\nSourceName=OTHER.DLL\r\n"
      "TargetPath=%VXMIDDLEWARE%\\\r\nRegistedCOM=TRUE\r\nComPackName=z5middleware\r\n"
      // Record only wins over the component flag: no package and no target folder needed.
      "[RECORD]\r\nSetupType=FILE\r\nSourcePath=%APP%\\\r\nSourceName=OTHER.DLL\r\n"
      "TargetPath=%VXPAV%\\NOWHERE\\\r\nRegistedVBR=TRUE\r\nRegistedCOM=TRUE\r\n"
      "[SCRIPT]\r\nSetupType=SQLFILE\r\nSourcePath=%APP%\\\r\nSourceName=A.TXT\r\n"
      "TargetPath=%TEMP%\r\n";
  ProgramResult r = Check(list);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(Problems(r.out), std::vector<std::string>{}) << r.out;
  EXPECT_EQ(r.out.find("note:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Package Good, version qra_5.0\n"), std::string::npos) << r.out;
  // The six entries are PLAIN, META, COMPONENT, OWN_PACKAGE, RECORD and SCRIPT.
  EXPECT_NE(r.out.find("\nOK: 6 entries checked; none would be skipped or fail.\n"),
            std::string::npos)
      << r.out;

  // The same list named by its Windows path; and with %APP% elsewhere, where its sources are not.
  std::string windowsPath = Machine::ToWindows(dir / "pkg/Z5PAVINSTALL.LST");
  EXPECT_EQ(Z5({"check", windowsPath}).exitCode, 0);
  // With --app C:\Z5, every %APP% source points where none of the package's files are, so each of
  // the six entries gets its own "does not exist" problem.
  r = Check(list, {"--app", "C:\\Z5"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Problems(r.out).size(), 6u) << r.out;
  EXPECT_NE(r.out.find("[PLAIN] (File 1): the source file C:\\Z5\\A.TXT does not exist"),
            std::string::npos)
      << r.out;
  // Even the clean runs before this one installed nothing: the copy that PLAIN would make is
  // absent.
  EXPECT_FALSE(HostExists(dir / "m/drive_c/Z5/CLIENT/A-COPY.TXT"));
  // --app also takes a host path, and then the sources are found again.
  EXPECT_EQ(Check(list, {"--app", dir / "pkg"}).exitCode, 0);
}

TEST_F(Z5MachineCheck, NotesLikelyMistakesWithoutFailing) {
  struct Case {
    const char* what;
    std::string body;
    std::string note;
  } cases[] = {
      {"OverWrite with a leading zero", kPlain + "OverWrite=03\r\n",
       "OverWrite \"03\" is not 0, 1, 2, 3 or 4: the installer asks before replacing (0)"},
      {"a flag that is not TRUE", kPlain + "OverWrite=1\r\nSelfRegisted=yes\r\n",
       "SelfRegisted \"YES\" reads as False (only TRUE sets it)"},
      {"a literal folder without its backslash",
       "SetupType=FILE\r\nSourcePath=%APP%\\\r\nSourceName=A.TXT\r\nTargetPath=C:\\Z5\r\n",
       "TargetPath \"C:\\Z5\" does not end with \"\\\": the name is appended directly, giving "
       "C:\\Z5A.TXT"},
  };
  for (const Case& c : cases) {
    // A note leaves the exit status at 0, and Problems ignores the note because its line starts
    // with "note:".
    ProgramResult r = Check(OneEntry(c.body));
    EXPECT_EQ(r.exitCode, 0) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find("note: [E] (File 1): " + c.note), std::string::npos) << c.what << "\n"
                                                                              << r.out;
  }
}

// A list that the installer reads no text from: the check names why, and no version.
TEST_F(Z5MachineCheck, NamesWhyAListHasNoText) {
  std::string ansi = OneEntry(kPlain);
  std::string utf16 = "\xFF\xFE";
  // The text is all ASCII, so a zero byte after each byte gives its UTF-16LE form; "\xFF\xFE" in
  // front is the little-endian byte-order mark, which the second case strips.
  for (char c : ansi) utf16 += std::string(1, c) + '\0';
  struct Case {
    const char* what;
    std::string bytes;
    std::string finding;
  } cases[] = {
      {"UTF-16 with its mark", utf16,
       "[Common]: the install list " + (dir / "pkg/Z5PAVINSTALL.LST") +
           " is UTF-16 text (it begins with a byte-order mark); the installer reads lists in the "
           "machine's code page 936"},
      {"UTF-16 without a mark", utf16.substr(2), "is UTF-16 text; the installer reads lists in"},
      {"a NUL byte", ansi.substr(0, 30) + '\0' + ansi.substr(30),
       "holds a NUL byte at offset 30: the installer reads no profile text from a file with NUL "
       "bytes"},
  };
  for (const Case& c : cases) {
    ProgramResult r = Check(c.bytes);
    EXPECT_EQ(r.exitCode, 1) << c.what;
    std::vector<std::string> problems = Problems(r.out);
    ASSERT_EQ(problems.size(), 1u) << c.what << "\n" << r.out;
    EXPECT_NE(problems[0].find(c.finding), std::string::npos) << c.what << "\n" << problems[0];
    EXPECT_EQ(r.out.find("TORVIK"), std::string::npos) << r.out;
    // No text was read, so no "Package ..., version ..." line is printed.
    EXPECT_EQ(r.out.find("version"), std::string::npos) << r.out;
  }
}

// A target that the overwrite policy keeps fails its entry: the run ends with status 1.
TEST_F(Z5MachineCheck, FindsTargetsThatThePolicyKeeps) {
  WriteText(dir / "m/drive_c/Z5/CLIENT/A.TXT", "installed before");
  struct Case {
    const char* what;
    std::string body;
    std::string answer;
    // The answer matters only for the default OverWrite 0: with 2, "yes" still fails the entry.
    std::string finding;  // "" when the entry installs
  } cases[] = {
      {"OverWrite 2", kPlain + "OverWrite=2\r\n", "yes",
       "the target C:\\Z5\\CLIENT\\A.TXT exists: OverWrite 2 keeps it and fails the entry"},
      {"OverWrite 3, source not newer", kPlain + "OverWrite=3\r\n", "",
       "the target C:\\Z5\\CLIENT\\A.TXT is not older than the source: OverWrite 3 keeps it"},
      {"OverWrite 0, answered no", kPlain, "",
       "the target C:\\Z5\\CLIENT\\A.TXT exists: the installer asks before replacing it, and "
       "the answer no"},
      {"OverWrite 0, answered yes", kPlain, "yes", ""},
      {"OverWrite 1", kPlain + "OverWrite=1\r\n", "", ""},
  };
  for (const Case& c : cases) {
    ProgramResult r = Check(OneEntry(c.body), {}, c.answer);
    std::vector<std::string> problems = Problems(r.out);
    // An empty finding means the entry installs: exit 0 and no problem lines.
    if (c.finding.empty()) {
      EXPECT_EQ(r.exitCode, 0) << c.what << "\n" << r.out;
      EXPECT_TRUE(problems.empty()) << c.what << "\n" << r.out;
      continue;
    }
    EXPECT_EQ(r.exitCode, 1) << c.what << "\n" << r.out;
    ASSERT_EQ(problems.size(), 1u) << c.what << "\n" << r.out;
    EXPECT_EQ(problems[0].rfind("[E] (File 1): " + c.finding, 0), 0u) << c.what << "\n"
                                                                      << problems[0];
  }
}

// The account set is opened read only, as the installer opens it; a missing one is a finding.
TEST_F(Z5MachineCheck, FindsAnAccountSetThatCannotBeOpened) {
  std::string db = dir / "m/drive_c/Z5/ACCT/DEMO.DB";
  // The demo machine's account set is moved aside and restored afterwards, so the later checks in
  // this test see it again.
  std::filesystem::rename(db, db + ".away");
  ProgramResult r = Check(OneEntry(kPlain));
  EXPECT_EQ(r.exitCode, 1) << r.out;
  std::vector<std::string> problems = Problems(r.out);
  ASSERT_EQ(problems.size(), 1u) << r.out;
  EXPECT_EQ(problems[0].rfind("[Login]: the account set cannot be opened: ", 0), 0u) << problems[0];
  EXPECT_NE(problems[0].find("records nothing"), std::string::npos) << problems[0];
  // The read-only open does not create the missing file.
  EXPECT_FALSE(HostExists(db)) << "the check never creates the account set";
  std::filesystem::rename(db + ".away", db);
  EXPECT_EQ(Check(OneEntry(kPlain)).exitCode, 0);

  // A login with an empty user name gives the other [Login] finding.
  ASSERT_EQ(Z5({"login", "--user", ""}).exitCode, 0);
  r = Check(OneEntry(kPlain));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("[Login]: the machine's login profile has no UserName"), std::string::npos)
      << r.out;
}

TEST_F(Z5MachineCheck, CannotRunWithoutAMachineOrAList) {
  ProgramResult r = RunProgram(BinaryPath("z5machine"), {"check", dir / "pkg/Z5PAVINSTALL.LST"},
                               {{"Z5_MACHINE", dir / "nowhere"}});
  // A missing machine stops the check before any list is read, with status 2, which sets it apart
  // from status 1 for findings.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("z5machine check: "), std::string::npos) << r.err;

  // A list that is no ordinary file is named for what it is and never opened (a FIFO would hold
  // the check until some other process writes to it).
  FifoWatch watch({dir / "pkg/FIFO.LST"});
  // The symlink makes NULL.LST resolve to a device, and SetUp made SUBDIR a folder; NONE.LST is
  // never created.
  ASSERT_EQ(symlink("/dev/null", (dir / "pkg/NULL.LST").c_str()), 0);
  struct Case {
    const char* list;
    const char* finding;
  } cases[] = {
      {"NONE.LST", "NONE.LST does not exist: the installer refuses it"},
      {"SUBDIR", "SUBDIR is a folder, not an ordinary file: the installer refuses it"},
      {"FIFO.LST", "FIFO.LST is a FIFO (named pipe), not an ordinary file: the installer refuses"},
      {"NULL.LST", "NULL.LST is a device, not an ordinary file: the installer refuses it"},
  };
  // Each case is reported as a [Common] finding with status 1, not as a run that cannot start.
  for (const Case& c : cases) {
    r = Z5({"check", dir / (std::string("pkg/") + c.list)});
    EXPECT_EQ(r.exitCode, 1) << c.list;
    EXPECT_NE(r.out.find("[Common]: the install list "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.finding), std::string::npos) << r.out;
  }
  EXPECT_EQ(watch.Opened(), 0) << "the check opened the FIFO (and would have waited there)";
}

// The example package: every entry passes but the one that fails on purpose.
TEST_F(Z5MachineCheck, TheDemoPackageHasExactlyItsDeliberateFailure) {
  // Z5_SOURCE_DIR points the test at the examples folder of the source tree.
  std::string package = std::string(Z5_SOURCE_DIR) + "/examples/demo-package";
  // The list is stored in the demo machine's code page: its Chinese comment is GBK.
  std::string list = ReadText(package + "/Z5PAVINSTALL.LST");
  EXPECT_NE(list.find("\xD1\xDD\xCA\xBE\xB2\xBF\xCA\xF0\xB0\xFC"),
            std::string::npos);  // 演示部署包
  // The same characters in this source file's own encoding are absent, which shows the list is not
  // stored in that encoding.
  EXPECT_EQ(list.find("演示"), std::string::npos);

  ProgramResult r = Z5({"check", package + "/Z5PAVINSTALL.LST"});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  std::vector<std::string> problems = Problems(r.out);
  ASSERT_EQ(problems.size(), 1u) << r.out;
  // The only problem is File 14's missing source, and its path is given as the Windows form of the
  // package folder.
  EXPECT_EQ(problems[0], "[BROKEN_ENTRY] (File 14): the source file " +
                             Machine::ToWindows(package) +
                             "\\FILES\\NOSUCHFILE.TXT does not exist");
  EXPECT_EQ(r.out.find("note:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Package DemoPack, version QRA_5.0\n"), std::string::npos) << r.out;
  // The summary counts all twelve entries, including the one that fails.
  EXPECT_NE(r.out.find("\n1 problem found (12 entries checked).\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace z5::test
