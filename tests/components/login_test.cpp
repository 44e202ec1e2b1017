// The login profile in machine.ini and the built-in login component that reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "components/login_component.h"
#include "components/login_profile.h"
#include "support/fakes.h"

namespace z5::test {
namespace {

// Sets or unsets an environment variable for the life of the object.
class EnvironmentVariable {
 public:
  // The previous value is saved before the change. std::optional tells "unset" apart from an empty
  // string, both here and in old_.
  EnvironmentVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  // Restores the saved value, or unsets the variable when it had none. name_ points at the
  // caller's string, which must outlive this object.
  ~EnvironmentVariable() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string Ini(const TestMachine& m) { return ReadText(m.Root() + "/machine.ini"); }

TEST(LoginProfileTest, ChangesOnlyTheKeysOfTheLoginSection) {
  TestMachine m;
  // The Login section holds a comment line, and a later section reuses the key UserName; neither
  // may change.
  WriteText(m.Root() + "/machine.ini",
            "[Drives]\nC=drive_c\n\n[Login]\n; who logs in\nUserName=OLD\nAcctName=A1\n"
            "\n[Later]\nUserName=untouched\n");
  // An empty value removes the key (AcctName) or leaves it absent (UUID). A new key such as
  // PropsString is added at the end of the Login section, before its blank line.
  ASSERT_TRUE(WriteLoginProfile(m.Root(), {{"UserName", "WANG"},
                                           {"AcctName", ""},
                                           {"PropsString", "Database=sqlite:C:\\A.DB;Language=EN"},
                                           {"UUID", ""}}));
  EXPECT_EQ(Ini(m),
            "[Drives]\nC=drive_c\n\n[Login]\n; who logs in\nUserName=WANG\n"
            "PropsString=Database=sqlite:C:\\A.DB;Language=EN\n\n[Later]\nUserName=untouched\n");
  LoginProfile p = ReadLoginProfile(*Machine::Open(m.Root()));
  EXPECT_EQ(p.UserName, "WANG");
  // A key absent from the profile reads as an empty string.
  EXPECT_EQ(p.AcctName, "");
  EXPECT_EQ(p.PropsString, "Database=sqlite:C:\\A.DB;Language=EN");
}

TEST(LoginProfileTest, AddsTheSectionWhenItIsMissingAndRefusesLineBreaks) {
  TestMachine m;
  WriteText(m.Root() + "/machine.ini", "[Drives]\nC=drive_c\n");
  // A missing Login section is appended after one blank line.
  ASSERT_TRUE(WriteLoginProfile(m.Root(), {{"UserName", "LI"}}));
  EXPECT_EQ(Ini(m), "[Drives]\nC=drive_c\n\n[Login]\nUserName=LI\n");
  // A value containing a line break is refused with false, and the file stays as it was, so a
  // value cannot start a new section.
  EXPECT_FALSE(WriteLoginProfile(m.Root(), {{"UserName", "A\n[Drives]\nC=/"}}));
  EXPECT_EQ(Ini(m), "[Drives]\nC=drive_c\n\n[Login]\nUserName=LI\n");
}

TEST(LoginProfileTest, AFileWithCrLfLineEndsKeepsThem) {
  TestMachine m;
  // The file's CRLF line ends are kept, and the added AcctName line uses them too.
  WriteText(m.Root() + "/machine.ini", "[Drives]\r\nC=drive_c\r\n\r\n[Login]\r\nUserName=LI\r\n");
  ASSERT_TRUE(WriteLoginProfile(m.Root(), {{"UserName", "WANG"}, {"AcctName", "A1"}}));
  EXPECT_EQ(Ini(m), "[Drives]\r\nC=drive_c\r\n\r\n[Login]\r\nUserName=WANG\r\nAcctName=A1\r\n");
  EXPECT_EQ(ReadLoginProfile(*Machine::Open(m.Root())).UserName, "WANG");
}

TEST(LoginProfileTest, PasswordsAreKeptAsSaltedSlowHashes) {
  // The hash is expected to start with "$argon2id$" and not contain the password. Hashing the same
  // password twice must differ, which requires a salt. A truncated hash and an empty hash verify
  // nothing.
  std::string hash = HashPassword("秘密 pass");
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  EXPECT_EQ(hash.find("pass"), std::string::npos);
  EXPECT_NE(HashPassword("秘密 pass"), hash);
  EXPECT_TRUE(VerifyPassword(hash, "秘密 pass"));
  EXPECT_FALSE(VerifyPassword(hash, "秘密 Pass"));
  EXPECT_FALSE(VerifyPassword(hash.substr(0, hash.size() - 4), "秘密 pass"));
  EXPECT_FALSE(VerifyPassword("", ""));
}

// LogIn reopens the Machine and builds a new clsLogin on every call, so each login reads the
// profile as last written; -1 means logged in and 0 means not.
class LoginComponentTest : public ::testing::Test {
 protected:
  // Logs in on the machine with the profile written so far; returns the login's result.
  int32_t LogIn(clsLogin** loginOut = nullptr) {
    machine = Machine::Open(t.machine.Root());
    login = std::make_unique<clsLogin>(*machine, t.ui);
    if (loginOut) *loginOut = login.get();
    std::string code = "alctk", name = "Z/5PAVInstall", edition = "QRA";
    bool interactive = true;
    return login->Login(code, name, interactive, Variant(), Variant(), edition).ToLong();
  }

  TestContext t;
  std::unique_ptr<Machine> machine;
  std::unique_ptr<clsLogin> login;
};

TEST_F(LoginComponentTest, TheProfileIsTheLogin) {
  // Z5_PASSWORD is unset so that no password comes from the environment.
  EnvironmentVariable noPassword("Z5_PASSWORD", std::nullopt);
  EXPECT_EQ(LogIn(), 0) << "a machine without a login profile";
  EXPECT_EQ(login->UserName(), "");
  EXPECT_EQ(login->logstatus(), Variant(int32_t{0}));

  ASSERT_TRUE(WriteLoginProfile(t.machine.Root(), {{"UserName", "WANG"},
                                                   {"AcctName", "ACCT01"},
                                                   {"PropsString", "Language=EN"},
                                                   {"SetupType", "SERVER"}}));
  // With a profile present the login succeeds, each profile key appears as a property, and
  // logstatus mirrors the result.
  EXPECT_EQ(LogIn(), -1);
  EXPECT_EQ(login->UserName(), "WANG");
  EXPECT_EQ(login->AcctName(), "ACCT01");
  EXPECT_EQ(login->PropsString(), "Language=EN");
  EXPECT_EQ(login->SetupType(), "SERVER");
  EXPECT_EQ(login->logstatus(), Variant(int32_t{-1}));
  // Without a UUID in the profile, every login makes a new 36-character one, so two logins differ.
  EXPECT_EQ(login->UUID().size(), 36u) << "a login without a profile UUID gets a new one";
  std::string first = login->UUID();
  LogIn();
  EXPECT_NE(login->UUID(), first);

  // Writing only UUID keeps the keys written earlier, so the next login still succeeds and uses
  // the fixed value.
  ASSERT_TRUE(WriteLoginProfile(t.machine.Root(), {{"UUID", "FIXED-UUID"}}));
  LogIn();
  EXPECT_EQ(login->UUID(), "FIXED-UUID");
  EXPECT_TRUE(t.ui.messages.empty());
}

TEST_F(LoginComponentTest, APasswordHashNeedsTheRightPassword) {
  ASSERT_TRUE(WriteLoginProfile(t.machine.Root(),
                                {{"UserName", "WANG"}, {"PasswordHash", HashPassword("right")}}));
  // environment is the Z5_PASSWORD value (nullopt means unset) and answered is the password queued
  // on the fake UI. A set variable, even an empty one, decides alone; with it unset the UI is
  // asked, and an empty queue means a failed login.
  struct Case {
    std::optional<std::string> environment;
    std::optional<std::string> answered;
    int32_t expected;
  } cases[] = {
      {"right", std::nullopt, -1}, {"wrong", "right", 0},  // the environment wins; nothing is asked
      {"", std::nullopt, 0},       {std::nullopt, "right", -1},
      {std::nullopt, "wrong", 0},  {std::nullopt, std::nullopt, 0},  // cannot be asked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment.value_or("(unset)") + " / " + c.answered.value_or("(no answer)"));
    EnvironmentVariable password("Z5_PASSWORD", c.environment);
    t.ui.passwords.clear();
    if (c.answered) t.ui.passwords.push_back(*c.answered);
    EXPECT_EQ(LogIn(), c.expected);
    EXPECT_EQ(login->UserName(), c.expected == -1 ? "WANG" : "");
    // The queued answer is expected to be consumed exactly when the variable is unset; a queue
    // that started empty stays empty.
    EXPECT_EQ(t.ui.passwords.empty(), !c.environment.has_value() || !c.answered);
  }
}

// The profile is read by every user: no connection string in it may carry a password, neither
// libpq's nor ODBC's.
TEST(LoginProfileTest, APasswordInTheConnectionStringIsFound) {
  // Flagged: libpq's password key, including one with a space before "=", and ODBC's PWD in any
  // case, even after other properties.
  for (const char* props :
       {"Database=postgresql:host=db password=x", "Database=postgresql:Password =x",
        "Database=odbc:Driver={SQL};Server=db;UID=z5;PWD=x",
        "Language=CHS;Database=odbc:DSN=z5;pwd=x"})
    EXPECT_TRUE(PropsHoldPassword(props)) << props;
  // Not flagged: "PWD" inside a file path, and libpq's passfile key.
  for (const char* props : {"Database=odbc:DSN=z5;Trusted_Connection=yes",
                            "Database=sqlite:C:\\PWD\\A.DB", "Database=postgresql:passfile=/p"})
    EXPECT_FALSE(PropsHoldPassword(props)) << props;
}

}  // namespace
}  // namespace z5::test
