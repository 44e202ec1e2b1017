// A machine of one's own product in one command (z5machine init --product): a package of two
// files and an SQL script installs on it with status 0, and its records show.
#include <unistd.h>

#include <gtest/gtest.h>

#include "components/account_set.h"
#include "components/package_records.h"
#include "platform/machine.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace z5::test {
namespace {

// Every z5machine call in these tests sets Z5_MACHINE to dir/m, so they all address the same
// machine folder.
ProgramResult Z5(const TempDir& dir, const std::vector<std::string>& args) {
  return RunProgram(BinaryPath("z5machine"), args, {{"Z5_MACHINE", dir / "m"}});
}

// Builds a product machine in one init call, checks its registry, rev file and catalog, then
// installs a three-entry package through the installer started by a link.
TEST(ProductMachineE2E, APackageForTheProductInstallsWithItsRecords) {
  TempDir dir;
  ProgramResult r = Z5(dir, {"init", dir / "m", "--product", "QRA:5.1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "machine ready in " + (dir / "m") + " (product QRA:5.1)\n");
  // The edition sub-key holds the version given after the colon, the middleware folder and a
  // serial number derived from the edition.
  r = Z5(dir, {"reg", "query", "HKLM\\SOFTWARE\\VORANTE\\VXMIDDLEWARE\\QRA"});
  for (const char* value :
       {"    Version    REG_SZ    5.1\n", "    Path    REG_SZ    C:\\Z5\\MIDDLEWARE\n",
        "    SerialNO    REG_SZ    QRA-0001\n"})
    EXPECT_NE(r.out.find(value), std::string::npos) << value << r.out;
  // The freshly made rev file has exactly one section.
  EXPECT_EQ(Z5(dir, {"ini", "sections", "C:\\Z5\\MIDDLEWARE\\VOZIDUVAZI.REV"}).out, "Packages\n");
  EXPECT_NE(Z5(dir, {"catalog", "list"}).out.find("Z5Middleware"), std::string::npos);

  WriteText(dir / "pkg/A.TXT", "a");
  WriteText(dir / "pkg/B.INI", "[B]\r\nx=1\r\n");
  WriteText(dir / "pkg/NOTES.SQL",
            "CREATE TABLE notes (id INTEGER NOT NULL PRIMARY KEY)\r\nGO\r\n"
            "INSERT INTO notes (id) VALUES (1)\r\n");
  // The list's Version QRA_5.1 repeats the edition and version given to init. The %VXPRODUCT%,
  // %VXPAV% and %VXMIDDLEWARE% targets place the three entries in different product folders.
  WriteText(dir / "pkg/Z5PAVINSTALL.LST",
            "[Common]\r\nVersion=QRA_5.1\r\nPackName=Mine\r\n[Files]\r\nFile 1=A\r\nFile 2=B\r\n"
            "File 3=SQL\r\n"
            "[A]\r\nSetupType=FILE\r\nSourcePath=%APP%\\\r\nSourceName=A.TXT\r\n"
            "TargetPath=%VXPRODUCT%\\\r\nRegistedVBR=TRUE\r\n"
            "[B]\r\nSetupType=FILE\r\nSourcePath=%APP%\\\r\nSourceName=B.INI\r\n"
            "TargetPath=%VXPAV%\\\r\nOverWrite=1\r\n"
            "[SQL]\r\nSetupType=SQLFILE\r\nSourcePath=%APP%\\\r\nSourceName=NOTES.SQL\r\n"
            "TargetPath=%VXMIDDLEWARE%\\\r\nOverWrite=1\r\n");
  // The list passes z5machine's check before the installer ever runs.
  EXPECT_EQ(Z5(dir, {"check", dir / "pkg/Z5PAVINSTALL.LST"}).exitCode, 0);
  // The link has the installer's name, so started without arguments it takes the Z5PAVINSTALL.LST
  // beside it.
  ASSERT_EQ(symlink(BinaryPath("z5pavinstall").c_str(), (dir / "pkg/Z5PAVInstall").c_str()), 0);
  r = RunProgram(dir / "pkg/Z5PAVInstall", {}, {{"Z5_MACHINE", dir / "m"}, {"Z5_UI", "silent"}});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;

  auto machine = Machine::Open(dir / "m");
  // B.INI lands in the PAV folder byte for byte, CRLF line ends included.
  EXPECT_EQ(ReadText(machine->HostOf("C:\\Z5\\PAV\\B.INI")), "[B]\r\nx=1\r\n");
  auto db = OpenAccountSet("Database=sqlite:C:\\Z5\\ACCT\\Z5.DB", *machine);
  PackageRecords records(*db, false);
  std::vector<PackageRow> packages = records.Packages();
  ASSERT_EQ(packages.size(), 1u);
  EXPECT_EQ(packages[0].name, "Mine");
  EXPECT_EQ(packages[0].version, "QRA_5.1");
  std::vector<FileRow> files = records.Files(packages[0].id);
  // Only A.TXT, the one entry marked RegistedVBR=TRUE, has a file row; B.INI and the SQL script
  // have none.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].fileName, "A.TXT");
  // The script ran against the account set: the GO line split it into two batches, and the notes
  // table holds the one inserted row.
  EXPECT_EQ(db->Query("SELECT id FROM notes").size(), 1u);
  r = Z5(dir, {"records", "--package", "Mine"});
  EXPECT_NE(r.out.find("Package 1: Mine, version QRA_5.1"), std::string::npos) << r.out;
}

// For QRC the values sit directly under VXPAV, and the login properties name the edition.
TEST(ProductMachineE2E, EditionQrcHasTheKeysWithoutAnEditionSubKey) {
  TempDir dir;
  ASSERT_EQ(Z5(dir, {"init", dir / "m", "--product", "QRC:6.0"}).exitCode, 0);
  ProgramResult r = Z5(dir, {"reg", "query", "HKLM\\SOFTWARE\\VORANTE\\VXPAV"});
  EXPECT_NE(r.out.find("    Version    REG_SZ    6.0\n"), std::string::npos) << r.out;
  EXPECT_NE(Z5(dir, {"login"}).out.find("Z5Version=QRC"), std::string::npos);
  // Each of these is rejected with status 2 and a message prefixed "z5machine init: ": an unknown
  // edition, a missing colon and version, an empty version, a lowercase edition, and a version
  // with a blank.
  for (const char* bad : {"QRD:5.1", "QRA", "QRA:", "qra:5.1", "QRA:5 1"}) {
    // Each attempt uses a fresh folder so that no earlier machine is already there.
    TempDir other;
    r = Z5(other, {"init", other / "m", "--product", bad});
    EXPECT_EQ(r.exitCode, 2) << bad;
    EXPECT_NE(r.err.find("z5machine init: "), std::string::npos) << r.err;
  }
  TempDir both;
  // --product together with --demo fails; only a nonzero status is required.
  EXPECT_NE(Z5(both, {"init", both / "m", "--product", "QRA:5.1", "--demo"}).exitCode, 0);
}

}  // namespace
}  // namespace z5::test
