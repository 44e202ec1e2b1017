// modZ5Install on the built-in component catalog of a test machine, for both catalogs: the
// transaction-server catalog (Windows version codes below 6) and the COM+ catalog (6 and above).
#include "registration/mod_z5_install.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "components/catalog_objects.h"
#include "components/component_catalog.h"
#include "components/component_catalog_store.h"
#include "support/at_once.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace z5 {
namespace {

// The fixture writes both files into the machine, so registering them can succeed. OTHER.DLL also
// sits between the double registrations.
constexpr const char* kDll = "C:\\Z5\\MIDDLEWARE\\VXSERVER.DLL";
constexpr const char* kOtherDll = "C:\\Z5\\MIDDLEWARE\\OTHER.DLL";

// The parameter is the Windows version code given to the module, which chooses the catalog it
// works on.
class ModZ5Install : public ::testing::TestWithParam<int32_t> {
 protected:
  // ProgIDs resolve to themselves, so the built-in catalog components are found by name.
  // Z5Middleware is the one package that most tests register into.
  ModZ5Install() {
    AddComponentCatalogBuiltins(t.factory, t.machine.Get());
    t.factory.SetLookup([](const std::string& progId) { return progId; });
    test::WriteText(t.machine.Host(kDll), "server");
    test::WriteText(t.machine.Host(kOtherDll), "other");
    store.AddPackage("Z5Middleware");
  }

  // The lambda captures the code by value, so the version function stays valid after Module
  // returns.
  modZ5Install Module() {
    int32_t code = GetParam();
    return modZ5Install(t.ctx, [code] { return code; });
  }

  // The store is reloaded on every call, so the result shows what the last RegisterComFile wrote.
  // at() throws if the package index is past the end.
  std::vector<std::string> Files(size_t package = 0) const {
    std::vector<CatalogPackage> packages = store.Load();
    std::vector<std::string> files;
    for (const CatalogComponent& c : packages.at(package).Components) files.push_back(c.Dll);
    return files;
  }

  // Writes the store as an older catalog may hold it: one file registered twice (in another
  // letter case), between them another file, and the file again in a second package.
  void WriteDoubleRegistrations() {
    // The same file appears in two letter cases under {11}, {13} and {14}. {21} repeats it in
    // package Second, which a removal from Z5Middleware must leave alone.
    test::WriteText(store.HostPath(), R"({"packages": [
      {"name": "Z5Middleware", "key": "{1}", "components": [
        {"key": "{11}", "dll": "C:\\Z5\\MIDDLEWARE\\VXSERVER.DLL"},
        {"key": "{12}", "dll": "C:\\Z5\\MIDDLEWARE\\OTHER.DLL"},
        {"key": "{13}", "dll": "c:\\z5\\middleware\\vxserver.dll"},
        {"key": "{14}", "dll": "C:\\Z5\\MIDDLEWARE\\VXSERVER.DLL"}]},
      {"name": "Second", "key": "{2}", "components": [
        {"key": "{21}", "dll": "C:\\Z5\\MIDDLEWARE\\VXSERVER.DLL"}]}]})");
  }

  // `store` is declared after `t` because its initializer reads t.machine, and members are built
  // in declaration order.
  test::TestContext t;
  ComponentCatalogStore store{t.machine.Get()};
};

// Package name and file path match without regard to case. Registering under "z5middleware" and
// removing through a lower-case path both succeed, and each call records one step with the path as
// it was passed.
TEST_P(ModZ5Install, RegistersAndRemovesAComponentFile) {
  EXPECT_TRUE(Module().ComPlusAvailable());
  EXPECT_TRUE(Module().RegisterComFile(kDll, "z5middleware", true));
  EXPECT_EQ(Files(), std::vector<std::string>{kDll});
  EXPECT_TRUE(Module().RegisterComFile("c:\\z5\\middleware\\vxserver.dll", "Z5MIDDLEWARE", false));
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(t.steps.steps, (std::vector<std::pair<std::string, bool>>{
                               {std::string("注册 COM+ 组件: ") + kDll, false},
                               {"反注册 COM+ 组件: c:\\z5\\middleware\\vxserver.dll", false}}));
}

// Removal takes out all three Z5Middleware entries for the file, whatever their case. It keeps
// OTHER.DLL between them, leaves Second untouched and records a single step.
TEST_P(ModZ5Install, RemovesEveryRegistrationOfTheFileInTheFirstPackageNamed) {
  WriteDoubleRegistrations();
  EXPECT_TRUE(Module().RegisterComFile(kDll, "Z5Middleware", false));
  EXPECT_EQ(Files(0), std::vector<std::string>{kOtherDll});
  EXPECT_EQ(Files(1), std::vector<std::string>{kDll});
  EXPECT_EQ(t.steps.Texts(), std::vector<std::string>{std::string("反注册 COM+ 组件: ") + kDll});
}

// Two runs that replace the same component file at once: each removes the file's registration,
// copies the file and registers it again. Whichever order their steps take, both succeed and the
// file ends registered once.
TEST_P(ModZ5Install, TwoRunsReplacingOneFileBothSucceed) {
  // Both removals run before either registration. The second removal must succeed with nothing
  // left to remove, and the second registration must not add a duplicate.
  modZ5Install first = Module();
  modZ5Install second = Module();
  EXPECT_TRUE(first.RegisterComFile(kDll, "Z5Middleware", false));
  EXPECT_TRUE(second.RegisterComFile(kDll, "Z5Middleware", false));
  EXPECT_TRUE(first.RegisterComFile(kDll, "Z5Middleware", true));
  EXPECT_TRUE(second.RegisterComFile(kDll, "Z5Middleware", true));
  EXPECT_EQ(Files(), std::vector<std::string>{kDll});
  EXPECT_TRUE(t.steps.ResultLines().empty());
}

// Four runs started together each remove and re-register the file fifteen times. RunAtOnce returns
// each run's failure count, in order, and every count must be zero.
TEST_P(ModZ5Install, ProcessesReplacingOneFileAtOnceNeverFail) {
  constexpr int kRounds = 15;
  std::vector<int> failed = test::RunAtOnce(4, [&](int) {
    modZ5Install module = Module();
    int failures = 0;
    for (int i = 0; i < kRounds; ++i) {
      failures += module.RegisterComFile(kDll, "Z5Middleware", false) ? 0 : 1;
      failures += module.RegisterComFile(kDll, "Z5Middleware", true) ? 0 : 1;
    }
    return failures;
  });
  EXPECT_EQ(failed, std::vector<int>(4, 0));
  // The last run to register leaves the file registered once.
  EXPECT_EQ(Files(), std::vector<std::string>{kDll});
}

// Removal from an unknown package is expected to succeed without a step and to leave the store
// file byte for byte unchanged. Registering into the same unknown package fails, as the next test
// shows.
TEST_P(ModZ5Install, RemovalFromAPackageThatDoesNotExistDoesNothing) {
  EXPECT_TRUE(Module().RegisterComFile(kDll, "Z5Middleware", true));
  const std::string before = test::ReadText(store.HostPath());
  t.steps.steps.clear();
  EXPECT_TRUE(Module().RegisterComFile(kDll, "Nope", false));
  EXPECT_TRUE(t.steps.steps.empty());
  EXPECT_EQ(test::ReadText(store.HostPath()), before);
}

// Each failure is one listed line: the formatted text with the file, then the catalog's own
// description, unchanged.
TEST_P(ModZ5Install, FailuresBecomeOneResultLineWithTheCatalogsDescription) {
  // Both cases register, so they share the registering prefix. Only the catalog's description,
  // searched for after that prefix, tells them apart.
  struct Case {
    std::string dll, package;
    bool registering;
    std::string description;
  };
  const Case cases[] = {
      {kDll, "Nope", true, "no package"},
      {"C:\\Z5\\MIDDLEWARE\\MISSING.DLL", "Z5Middleware", true,
       "open \"C:\\Z5\\MIDDLEWARE\\MISSING.DLL\": No such file or directory (2)"},
  };
  for (const Case& c : cases) {
    t.steps.steps.clear();
    EXPECT_FALSE(Module().RegisterComFile(c.dll, c.package, c.registering)) << c.dll;
    ASSERT_EQ(t.steps.steps.size(), 1u);
    EXPECT_EQ(t.steps.ResultLines().size(), 1u);
    const std::string prefix = "注册 COM+ 组件: " + c.dll + " 时出现错误: ";
    const std::string& line = t.steps.steps[0].first;
    EXPECT_EQ(line.substr(0, prefix.size()), prefix) << line;
    EXPECT_NE(line.find(c.description, prefix.size()), std::string::npos) << line;
  }
  // Neither failed registration may leave an entry in Z5Middleware.
  EXPECT_TRUE(Files().empty());
}

// Text that is not a catalog makes the store unreadable. The module then reports no catalog, and a
// removal fails with one result line.
TEST_P(ModZ5Install, ADamagedCatalogIsNotAvailable) {
  test::WriteText(store.HostPath(), "not a catalog");
  EXPECT_FALSE(Module().ComPlusAvailable());
  EXPECT_FALSE(Module().RegisterComFile(kDll, "Z5Middleware", false));
  ASSERT_EQ(t.steps.ResultLines().size(), 1u);
  // rfind with position 0 only checks whether the line starts with the formatted text.
  EXPECT_EQ(t.steps.ResultLines()[0].rfind(
                std::string("反注册 COM+ 组件: ") + kDll + " 时出现错误: the component catalog", 0),
            0u)
      << t.steps.ResultLines()[0];
}

// Store and DLL are opened to all users so an unprivileged child can read them. The child returns
// a distinct code for each unmet expectation, and 0 means it saw the catalog but was refused with
// the administrator message.
TEST_P(ModZ5Install, AUserWhoIsNoAdministratorReadsButCannotRegister) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  test::OpenToAll(store.HostPath());
  test::OpenToAll(t.machine.Host(kDll));
  int result = test::RunUnprivileged([&] {
    modZ5Install module = Module();
    if (!module.ComPlusAvailable()) return 1;
    if (module.RegisterComFile(kDll, "Z5Middleware", true)) return 2;
    if (t.steps.ResultLines().size() != 1) return 3;
    if (t.steps.ResultLines()[0].find("only an administrator") == std::string::npos) return 4;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(Files().empty());
}

// 0 and kNt4 select the transaction-server catalog, and kWindows2000 and 9 select the COM+ one.
INSTANTIATE_TEST_SUITE_P(BothCatalogs, ModZ5Install,
                         ::testing::Values(0, winver::kNt4, winver::kWindows2000, 9));

// The version code chooses the catalog: with the transaction-server catalog missing, systems
// before Windows 2000 have none, later ones are not affected.
TEST(ModZ5InstallCatalogChoice, FollowsTheWindowsVersion) {
  test::TestContext t;
  AddComponentCatalogBuiltins(t.factory, t.machine.Get());
  t.factory.SetLookup([](const std::string& progId) { return progId; });
  // The factory entry for the transaction-server ProgID becomes nullptr, so only a module that
  // chooses that catalog finds none.
  ComponentFactory::Override missing(t.factory, kTransactionCatalogProgId, nullptr);
  EXPECT_FALSE(modZ5Install(t.ctx, [] { return winver::kNt4; }).ComPlusAvailable());
  EXPECT_TRUE(modZ5Install(t.ctx, [] { return winver::kWindows2000; }).ComPlusAvailable());

  // A removal under kNt4 then fails with one result line naming the object that could not be
  // created.
  EXPECT_FALSE(modZ5Install(t.ctx, [] {
                 return winver::kNt4;
               }).RegisterComFile(kDll, "Z5Middleware", false));
  ASSERT_EQ(t.steps.ResultLines().size(), 1u);
  EXPECT_NE(
      t.steps.ResultLines()[0].find("ActiveX component can't create object: MTSAdmin.Catalog"),
      std::string::npos);
}

}  // namespace
}  // namespace z5
