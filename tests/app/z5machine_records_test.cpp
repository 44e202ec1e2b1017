// z5machine records: the administrator's read-only view of the packages and files recorded in
// the login's account set.
#include <gtest/gtest.h>

#include "components/account_set.h"
#include "components/login_profile.h"
#include "components/package_records.h"
#include "support/account_set.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace z5::test {
namespace {

// Every test starts from a fresh demo machine; the machine handle is opened in the test process so
// tests can write records into the same account set that the tool reads.
class Z5MachineRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunProgram(BinaryPath("z5machine"), {"init", dir / "m", "--demo"}).exitCode, 0);
    machine = Machine::Open(dir / "m");
  }

  // Runs "z5machine records" with any extra arguments; Z5_MACHINE points it at dir/m.
  ProgramResult Records(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"records"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(BinaryPath("z5machine"), args, {{"Z5_MACHINE", dir / "m"}});
  }

  // Records a package with one file of content and one without.
  void Fill(Database& db) {
    PackageRecords records(db);
    // SavePackage returns the id that the file rows refer to; the fixed times make the printed
    // timestamps predictable.
    int32_t id = records.SavePackage("PAV财务", "5.1", DateTime{2026, 12, 12, 14, 5, 9});
    // 1234 bytes of content are printed as "1234 bytes"; the std::nullopt content of the next file
    // is printed as "no content".
    records.SaveFile({id, "A.DLL", "%VXMIDDLEWARE%\\BIN\\", "COM", "Z5 Server", Bytes(1234, 7),
                      DateTime{2026, 12, 12, 14, 6, 0}});
    records.SaveFile({id, "EMPTY.INI", "%APP%\\", "SelfRegisted", "", std::nullopt,
                      DateTime{2026, 12, 12, 14, 7, 0}});
    records.CompletePackage(id);
    // This second package is saved later and has no files, so it is listed as Package 2 with "(no
    // files recorded)".
    records.CompletePackage(records.SavePackage("OTHER", "1.0", DateTime{2026, 12, 13, 8, 0, 0}));
  }

  TempDir dir;
  std::unique_ptr<Machine> machine;
};

TEST_F(Z5MachineRecords, ShowsEveryPackageWithItsFiles) {
  ProgramResult r = Records();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // An account set with no packages still prints its location, followed by a single line saying
  // nothing is recorded.
  EXPECT_EQ(r.out,
            "Account set: C:\\Z5\\ACCT\\DEMO.DB\nNo package is recorded in this account set.\n");

  // Fill writes into the account set named by the demo login profile, which is the same database
  // the tool reads next.
  Fill(*OpenAccountSet(ReadLoginProfile(*machine).PropsString, *machine));
  r = Records();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "Account set: C:\\Z5\\ACCT\\DEMO.DB\n"
            "Package 1: PAV财务, version 5.1, saved 2026-12-12 14:05:09\n"
            "  A.DLL\n"
            "    target %VXMIDDLEWARE%\\BIN\\, setup type COM, component package Z5 Server\n"
            "    1234 bytes, recorded 2026-12-12 14:06:00\n"
            "  EMPTY.INI\n"
            "    target %APP%\\, setup type SelfRegisted\n"
            "    no content, recorded 2026-12-12 14:07:00\n"
            "Package 2: OTHER, version 1.0, saved 2026-12-13 08:00:00\n"
            "  (no files recorded)\n");

  // --package filters by package name; an unknown name exits 1 and quotes that name.
  r = Records({"--package", "OTHER"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find("PAV财务"), std::string::npos) << r.out;
  r = Records({"--package", "NOPE"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no package \"NOPE\""), std::string::npos) << r.err;
}

TEST_F(Z5MachineRecords, AnAccountSetThatIsNotThereIsAnErrorAndStaysAbsent) {
  // --database overrides the login profile; a missing sqlite file is reported and must not be
  // created.
  ProgramResult r = Records({"--database", "sqlite:C:\\Z5\\ACCT\\NOPE.DB"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("C:\\Z5\\ACCT\\NOPE.DB: the database file does not exist"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(HostExists(dir / "m/drive_c/Z5/ACCT/NOPE.DB"));
  // A profile whose PropsString has no Database key leaves the tool with no account set to read.
  ASSERT_TRUE(WriteLoginProfile(dir / "m", {{"PropsString", "Language=CHS"}}));
  r = Records();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no account set"), std::string::npos) << r.err;
}

TEST_F(Z5MachineRecords, ReadsAPostgresAccountSet) {
  // The test is skipped when no PostgreSQL account set is available to the test run.
  Z5_SKIP_WITHOUT_ACCOUNT_SET(DatabaseKind::kPostgres);
  TestAccountSet accountSet(DatabaseKind::kPostgres, *machine);
  Fill(*accountSet.Open());
  // Target() supplies the connection part that follows the "postgresql:" prefix.
  ProgramResult r = Records({"--database", "postgresql:" + accountSet.Target()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Account set: PostgreSQL database postgres on 127.0.0.1:"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Package 1: PAV财务, version 5.1, saved 2026-12-12 14:05:09\n  A.DLL\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("    1234 bytes, recorded 2026-12-12 14:06:00\n"), std::string::npos);
}

}  // namespace
}  // namespace z5::test
