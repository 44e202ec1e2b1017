// The middleware login, the shared session record and the login's properties.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "components/account_service_components.h"
#include "components/login_profile.h"
#include "services/mmts.h"
#include "services/session_fakes.h"
#include "support/fakes.h"

namespace z5::test {
namespace {

// These are the nine names of a complete shared session. A successful login writes only seven of
// them, leaving out AcctType and AcctID.
const std::vector<std::string> kNine = {"UserName",  "PropsString", "LogStatus",
                                        "AcctName",  "VXLogin",     "AcctType",
                                        "Setuptype", "AcctID",      "UUID"};

class SessionTest : public ::testing::Test {
 protected:
  // Reads the fake store directly under this process's id, bypassing MMTS. A name that was never
  // stored gives an empty Variant.
  Variant Stored(const std::string& name) const {
    auto it = store->find({MMTS::CurrentProcessId(), name});
    return it == store->end() ? Variant() : it->second;
  }

  // A complete record of an earlier login of this process id, holding `previous`.
  void StoreEarlierSession(const std::shared_ptr<FakeLogin>& previous) {
    // VXLogin holds the earlier login object and the other eight names hold "old <name>" text, so
    // a test can tell taken-over values from fresh ones.
    for (const std::string& name : kNine)
      (*store)[{MMTS::CurrentProcessId(), name}] =
          name == "VXLogin" ? Variant(previous) : Variant("old " + name);
  }

  TestContext t;
  MMTS mmts{t.factory, t.ui};
  FakeSessionComponents session{t.factory};
  std::shared_ptr<FakeLogin>& login = session.login;
  std::shared_ptr<FakeShareProps::Store>& store = session.store;
  std::shared_ptr<std::vector<std::string>>& writes = session.writes;
};

TEST_F(SessionTest, ASuccessfulLoginPublishesExactlySevenProperties) {
  EXPECT_EQ(mmts.LoginMiddleware("QRB"), -1);
  ASSERT_EQ(login->calls.size(), 1u);
  // These are the arguments LoginMiddleware hands to ILogin::Login: a fixed caller code and caller
  // name, interactive true, and the edition it was given.
  EXPECT_EQ(login->calls[0].callerCode, "alctk");
  EXPECT_EQ(login->calls[0].callerName, "Z/5PAVInstall");
  EXPECT_TRUE(login->calls[0].interactive);
  EXPECT_EQ(login->calls[0].edition, "QRB");

  // The names are published in this order, and each appears once.
  EXPECT_EQ(*writes, (std::vector<std::string>{"UserName", "PropsString", "LogStatus", "AcctName",
                                               "VXLogin", "Setuptype", "UUID"}));
  EXPECT_EQ(Stored("UserName"), Variant("WANG"));
  EXPECT_EQ(Stored("PropsString"), Variant("Language=CHS;Z5Version=QRA"));
  // The value 7 comes from FakeLogin::logstatus, and "SERVER" comes from SetupType.
  EXPECT_EQ(Stored("LogStatus"), Variant(int32_t{7}));
  EXPECT_EQ(Stored("Setuptype"), Variant("SERVER"));
  EXPECT_EQ(Stored("VXLogin").ToObject(), login);
  EXPECT_TRUE(Stored("AcctType").IsEmpty());
  EXPECT_TRUE(Stored("AcctID").IsEmpty());
  EXPECT_EQ(mmts.LoginObject(), login);
}

TEST_F(SessionTest, AFailedLoginTakesOverACompleteEarlierSession) {
  auto previous = std::make_shared<FakeLogin>();
  previous->propsString = "Language=EN";
  StoreEarlierSession(previous);
  // A login result of 0 is a failed login, and LoginMiddleware returns it as is.
  login->result = int32_t{0};

  EXPECT_EQ(mmts.LoginMiddleware("QRA"), 0);
  EXPECT_EQ(mmts.LoginObject(), previous);
  // Taking over rewrites all nine names in kNine order, and the earlier login object becomes
  // MMTS's own, so the properties come from it ("Language=EN").
  EXPECT_EQ(*writes, kNine);
  EXPECT_EQ(Stored("AcctID"), Variant("old AcctID"));
  EXPECT_EQ(mmts.GetPropsString(), "Language=EN");
}

TEST_F(SessionTest, AFailedLoginWithAnIncompleteEarlierSessionWritesNothing) {
  // Removing any one of the nine names makes the earlier session incomplete. Nothing is written,
  // and the new, failed login object stays.
  for (const std::string& gap : kNine) {
    SCOPED_TRACE(gap);
    store->clear();
    writes->clear();
    StoreEarlierSession(std::make_shared<FakeLogin>());
    store->erase({MMTS::CurrentProcessId(), gap});
    login->result = int32_t{0};
    // A new MMTS in each round, so nothing learnt in an earlier round carries over.
    MMTS fresh(t.factory, t.ui);
    EXPECT_EQ(fresh.LoginMiddleware("QRA"), 0);
    EXPECT_TRUE(writes->empty());
    EXPECT_EQ(fresh.LoginObject(), login);
  }
}

TEST_F(SessionTest, AStoredVXLoginThatIsNoObjectMakesTheSessionIncomplete) {
  StoreEarlierSession(std::make_shared<FakeLogin>());
  (*store)[{MMTS::CurrentProcessId(), "VXLogin"}] = Variant("not an object");
  // Text stored under VXLogin instead of an object gives no record. Once the full session is
  // stored again, the record holds all nine names.
  EXPECT_EQ(mmts.CollectSharedSession(), nullptr);
  StoreEarlierSession(std::make_shared<FakeLogin>());
  auto record = mmts.CollectSharedSession();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Count(), 9);
}

TEST_F(SessionTest, PropertiesAreAskedAfreshFromTheLoginObject) {
  ASSERT_EQ(mmts.LoginMiddleware("QRA"), -1);
  login->propsString = "Language=EN;Z5Version=QRC";
  login->acctName = "ACCT02";
  // Each getter asks the login object again, so changes made after login show up. A failing
  // PropsString reaches the caller as a Z5Error.
  EXPECT_EQ(mmts.GetPropsString(), "Language=EN;Z5Version=QRC");
  EXPECT_EQ(mmts.GetAcctName(), "ACCT02");
  login->propsFails = true;
  EXPECT_THROW(mmts.GetPropsString(), Z5Error);
}

TEST_F(SessionTest, WithoutALoginObjectThePropertiesComeFromTheSharedSession) {
  (*store)[{MMTS::CurrentProcessId(), "PropsString"}] = Variant("Language=CHT");
  (*store)[{MMTS::CurrentProcessId(), "AcctName"}] = Variant("ACCT09");
  // With no login done, both values are read from the store under this process's id.
  EXPECT_EQ(mmts.GetPropsString(), "Language=CHT");
  EXPECT_EQ(mmts.GetAcctName(), "ACCT09");
}

TEST_F(SessionTest, GetSharedPropertyGivesObjectsPlainValuesAndEmptyForUnknownNames) {
  (*store)[{MMTS::CurrentProcessId(), "VXLogin"}] = Variant(login);
  (*store)[{MMTS::CurrentProcessId(), "UUID"}] = Variant("U-9");
  EXPECT_EQ(mmts.GetSharedProperty("VXLogin").ToObject(), login);
  EXPECT_EQ(mmts.GetSharedProperty("UUID"), Variant("U-9"));
  // An unknown name gives an empty Variant even though the fake's GetProperty throws for it. A
  // missing shared-properties component gives an empty Variant as well.
  EXPECT_TRUE(mmts.GetSharedProperty("NeverStored").IsEmpty());
  ComponentFactory::Override missing(t.factory, "PropsMgr.ShareProps", nullptr);
  EXPECT_TRUE(mmts.GetSharedProperty("UUID").IsEmpty());
}

TEST_F(SessionTest, MissingComponentsStopTheLogin) {
  {
    ComponentFactory::Override missing(t.factory, "PropsMgr.ShareProps", nullptr);
    EXPECT_THROW(mmts.LoginMiddleware("QRA"), Z5Error);
  }
  ComponentFactory::Override missing(t.factory, "VXLogin.clsLogin", nullptr);
  try {
    MMTS fresh(t.factory, t.ui);
    fresh.LoginMiddleware("QRA");
    FAIL() << "the login went on without its component";
  } catch (const Z5Error& e) {
    // The test checks the error number, not only the exception type.
    EXPECT_EQ(e.Number(), 429);
  }
}

// The built-in login and shared-properties components on a machine.
class BuiltinSessionTest : public ::testing::Test {
 protected:
  BuiltinSessionTest() {
    AddAccountServiceComponents(t.factory, t.machine.Get(), t.ui);
    t.factory.SetLookup([](const std::string& progId) { return progId; });
  }
  TestContext t;
};

TEST_F(BuiltinSessionTest, TheLoginIsPublishedForOtherProcessesOfTheMachine) {
  // Writes the machine's login profile that the built-in login reads. Without a profile the login
  // is refused, as the last test shows.
  ASSERT_TRUE(WriteLoginProfile(t.machine.Root(),
                                {{"UserName", "LI"},
                                 {"AcctName", "DEMO"},
                                 {"PropsString", "Database=sqlite:C:\\A.DB;Language=EN"}}));
  // A second Machine and factory on the same root carry no session fakes, so this login goes
  // through the built-in components alone.
  auto machine = Machine::Open(t.machine.Root());
  ComponentFactory factory([](const std::string& progId) { return progId; });
  AddAccountServiceComponents(factory, *machine, t.ui);
  MMTS mmts(factory, t.ui);
  ASSERT_EQ(mmts.LoginMiddleware("QRA"), -1);
  EXPECT_EQ(mmts.GetPropsString(), "Database=sqlite:C:\\A.DB;Language=EN");

  // Another process of the machine reads this process's plain values, not its objects.
  int32_t pid = MMTS::CurrentProcessId();
  // The child has its own pid, so it must pass the parent's id to read the parent's values.
  pid_t child = fork();
  if (child == 0) {
    ComponentFactory other([](const std::string& progId) { return progId; });
    AddAccountServiceComponents(other, *machine, t.ui);
    auto props = other.CreateAs<IShareProps>("PropsMgr.ShareProps");
    // Plain values cross to the other process, and LogStatus reads -1 here. Reading VXLogin, which
    // holds an object, must throw.
    bool ok = props->GetProperty(pid, "AcctName") == Variant("DEMO") &&
              props->GetProperty(pid, "LogStatus") == Variant(int32_t{-1});
    try {
      props->GetProperty(pid, "VXLogin");
      ok = false;
    } catch (const Z5Error&) {
    }
    // _exit skips gtest's teardown and the atexit handlers in the child, and the exit code carries
    // the verdict to the parent.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  // The test passes only if the child exited normally with status 0.
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(BuiltinSessionTest, AMachineWithoutALoginProfileRefusesTheLogin) {
  MMTS mmts(t.factory, t.ui);
  // 0 is the refused result, returned without an exception.
  EXPECT_EQ(mmts.LoginMiddleware("QRA"), 0);
}

}  // namespace
}  // namespace z5::test
