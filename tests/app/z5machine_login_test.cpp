// z5machine init --demo and z5machine login: the login profile as the administrator sets it, and
// the login that the installer then gets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "components/account_set.h"
#include "components/login_component.h"
#include "components/package_records.h"
#include "components/shared_props.h"
#include "platform/host_files.h"
#include "support/fakes.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace z5::test {
namespace {

// Each test gets its own temporary folder; the machine lives in dir/m, which only exists once a
// test runs init.
class Z5MachineLogin : public ::testing::Test {
 protected:
  // Tool runs z5machine with the given arguments, the extra environment and input piped to stdin,
  // so login commands need no machine path argument.
  ProgramResult Tool(const std::vector<std::string>& args, const std::string& input = "",
                     std::map<std::string, std::string> env = {}) {
    // This is set after the caller's values, so Z5_MACHINE always points at dir/m whatever env
    // holds.
    env["Z5_MACHINE"] = dir / "m";
    return RunProgram(BinaryPath("z5machine"), args, env, input);
  }
  // Reads the raw machine.ini text, so a test can compare it before and after a command and search
  // it for what must not be stored.
  std::string Ini() { return ReadText(dir / "m/machine.ini"); }

  TempDir dir;
};

TEST_F(Z5MachineLogin, TheDemoMachineLogsInToItsAccountSet) {
  ProgramResult r = RunProgram(BinaryPath("z5machine"), {"init", dir / "m", "--demo"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto machine = Machine::Open(dir / "m");
  LoginProfile p = ReadLoginProfile(*machine);
  EXPECT_EQ(p.UserName, "DEMO");
  // This is the exact connection string that --demo writes; the same string is later used to open
  // the account set.
  EXPECT_EQ(p.PropsString, "Database=sqlite:C:\\Z5\\ACCT\\DEMO.DB;Language=CHS;Z5Version=QRA");
  // 36 is the length of a textual UUID in its hyphenated 8-4-4-4-12 form.
  EXPECT_EQ(p.UUID.size(), 36u);

  auto db = OpenAccountSet(p.PropsString, *machine);
  EXPECT_TRUE(db->TableExists(PackageRecords::kPackageTable));
  EXPECT_TRUE(db->TableExists(PackageRecords::kFileTable));
  struct stat st {};
  // The parent folder of the shared properties store must carry mode 0777.
  ASSERT_EQ(stat(HostDirName(SharedPropsStorePath(*machine)).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0777u) << "every user's run writes the shared properties";
}

TEST_F(Z5MachineLogin, AFreshMachineHasNoLoginButItsSharedStoreFolder) {
  ASSERT_EQ(RunProgram(BinaryPath("z5machine"), {"init", dir / "m"}).exitCode, 0);
  // Without --demo there is no login profile, but the shared folder is still made and no demo
  // account set is created.
  EXPECT_TRUE(ReadLoginProfile(*Machine::Open(dir / "m")).UserName.empty());
  EXPECT_TRUE(HostExists(dir / "m/shared"));
  EXPECT_FALSE(HostExists(dir / "m/drive_c/Z5/ACCT/DEMO.DB"));
}

TEST_F(Z5MachineLogin, ShowsAndChangesTheProfile) {
  ASSERT_EQ(RunProgram(BinaryPath("z5machine"), {"init", dir / "m", "--demo"}).exitCode, 0);
  // machine.ini is read by every user: a password in the connection string is refused.
  std::string before = Ini();
  // A password inside the connection string makes login exit 1, point at ~/.pgpass, and leave
  // machine.ini byte for byte unchanged.
  ProgramResult r = Tool({"login", "--user", "WANG", "--props",
                          "Database=postgresql:host=db password=s3cret dbname=z5;Language=EN"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("~/.pgpass"), std::string::npos) << r.err;
  EXPECT_EQ(Ini(), before);
  // An empty --setup-type value removes the SetupType key rather than storing an empty one, as the
  // check below shows.
  r = Tool({"login", "--user", "WANG", "--props",
            "Database=postgresql:host=db dbname=z5;Language=EN", "--setup-type", ""});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("UserName=WANG\n"), std::string::npos) << r.out;
  // AcctName keeps the demo profile's value, because only the user and props were given.
  EXPECT_NE(r.out.find("AcctName=DEMO\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("PropsString=Database=postgresql:host=db dbname=z5;Language=EN\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Password: none"), std::string::npos) << r.out;
  EXPECT_EQ(Ini().find("SetupType="), std::string::npos);
  EXPECT_NE(Ini().find("; The login profile of the middleware login"), std::string::npos);
}

TEST_F(Z5MachineLogin, APasswordIsStoredAsAHashThatTheLoginChecks) {
  ASSERT_EQ(RunProgram(BinaryPath("z5machine"), {"init", dir / "m", "--demo"}).exitCode, 0);
  // The password is read from stdin, spaces and non-ASCII text included; the plain text must not
  // appear in machine.ini.
  ProgramResult r = Tool({"login", "--password"}, "密码 one\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Password: set"), std::string::npos) << r.out;
  EXPECT_EQ(Ini().find("密码 one"), std::string::npos);

  auto machine = Machine::Open(dir / "m");
  ScriptedFrontend ui;
  // The exact password makes Login return -1; a prefix of it, "密码", makes it return 0.
  for (const auto& [answer, expected] : {std::pair{"密码 one", -1}, std::pair{"密码", 0}}) {
    ui.passwords = {answer};
    clsLogin login(*machine, ui);
    std::string code = "alctk", name = "Z/5PAVInstall", edition = "QRA";
    bool interactive = true;
    // Clearing Z5_PASSWORD leaves the scripted frontend's answer as the only password shown here
    // for the login to check.
    unsetenv("Z5_PASSWORD");
    EXPECT_EQ(login.Login(code, name, interactive, Variant(), Variant(), edition).ToLong(),
              expected)
        << answer;
  }

  // Empty stdin gives an empty password, which must make the command fail.
  EXPECT_NE(Tool({"login", "--password"}, "").exitCode, 0) << "an empty password is refused";
  // --no-password deletes the PasswordHash key entirely, and the profile then reports no password.
  r = Tool({"login", "--no-password"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Password: none"), std::string::npos) << r.out;
  EXPECT_EQ(Ini().find("PasswordHash"), std::string::npos);
}

TEST_F(Z5MachineLogin, WithoutAMachineNothingIsWritten) {
  // No init ran, so dir/m is missing; login must fail with "no machine" and must not create the
  // folder.
  ProgramResult r = Tool({"login", "--user", "WANG"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no machine"), std::string::npos) << r.err;
  EXPECT_FALSE(HostExists(dir / "m"));
}

}  // namespace
}  // namespace z5::test
