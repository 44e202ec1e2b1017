// The built-in component catalog: its store in the machine folder and the catalog objects that
// the two catalog ProgIDs create.
#include "components/component_catalog.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "components/catalog_objects.h"
#include "components/component_catalog_store.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace z5 {
namespace {

// The fixture registers the catalog built-ins and writes host files for both DLL paths, so that
// installs which check for an existing file can find them.
class ComponentCatalogTest : public ::testing::Test {
 protected:
  ComponentCatalogTest() {
    AddComponentCatalogBuiltins(t.factory, t.machine.Get());
    t.factory.SetLookup([](const std::string& progId) { return progId; });
    test::WriteText(t.machine.Host(kDllA), "component A");
    test::WriteText(t.machine.Host(kDllB), "component B");
  }

  // The store's text, to show that a refused change left it as it was.
  std::string StoreText() const { return test::ReadText(store.HostPath()); }

  // Windows-style paths under a non-ASCII folder, which the test machine maps to host files.
  static constexpr const char* kDllA = "C:\\Z5\\中间件\\A.DLL";
  static constexpr const char* kDllB = "C:\\Z5\\中间件\\B.DLL";
  test::TestContext t;
  // store is built from t.machine in its initializer, and members are initialized in declaration
  // order, so it must stay declared after t.
  ComponentCatalogStore store{t.machine.Get()};
};

// Runs the change and returns the Z5Error number it throws, or 0 when nothing is thrown; other
// exception types propagate. description is filled only when an error is caught.
int32_t ErrorNumber(const std::function<void()>& change, std::string* description = nullptr) {
  try {
    change();
  } catch (const Z5Error& e) {
    if (description) *description = e.Description();
    return e.Number();
  }
  return 0;
}

TEST_F(ComponentCatalogTest, KeepsPackagesAndComponentFilesInTheMachine) {
  EXPECT_TRUE(store.Load().empty());  // a machine without a store has an empty catalog
  CatalogPackage middleware = store.AddPackage("Z5Middleware");
  store.AddPackage("业务组件");
  // Package names are matched regardless of case, so "z5middleware" finds "Z5Middleware".
  store.InstallComponentByName("z5middleware", kDllA);
  store.InstallComponentByKey(middleware.Key, kDllB);
  store.InstallComponentByName("业务组件", kDllA);

  // A second store object loads the data again, so these checks show what was written to the
  // machine, not what one object holds. Packages come back in the order they were added, and
  // components in the order they were installed.
  std::vector<CatalogPackage> packages = ComponentCatalogStore(t.machine.Get()).Load();
  ASSERT_EQ(packages.size(), 2u);
  EXPECT_EQ(packages[0].Name, "Z5Middleware");
  EXPECT_EQ(packages[0].Key, middleware.Key);
  ASSERT_EQ(packages[0].Components.size(), 2u);
  EXPECT_EQ(packages[0].Components[0].Dll, kDllA);
  EXPECT_EQ(packages[0].Components[1].Dll, kDllB);
  EXPECT_EQ(packages[1].Name, "业务组件");
  // The same DLL in two packages gets two distinct component keys.
  EXPECT_NE(packages[0].Components[0].Key, packages[1].Components[0].Key);

  // Readable by every user, writable by its owner (the administrator) only.
  struct stat st {};
  ASSERT_EQ(stat(store.HostPath().c_str(), &st), 0);
  // The store file is expected at 0644 and its catalog folder at 0755.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(stat(t.machine.Get().HostFile("catalog").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  // RemovePackage matches case-insensitively and returns the removed package along with its
  // components.
  CatalogPackage removed = store.RemovePackage("Z5MIDDLEWARE");
  EXPECT_EQ(removed.Components.size(), 2u);
  ASSERT_EQ(store.Load().size(), 1u);
  EXPECT_EQ(store.Load()[0].Name, "业务组件");
}

TEST_F(ComponentCatalogTest, RefusedChangesLeaveTheStoreAsItWas) {
  store.AddPackage("Z5Middleware");
  store.InstallComponentByName("Z5Middleware", kDllA);
  // Writing a file inside "FOLDER.DLL" makes that path a directory, so the last case installs a
  // folder rather than a file.
  test::WriteText(t.machine.Host("C:\\Z5\\FOLDER.DLL\\x"), "");
  const std::string before = StoreText();
  struct Case {
    std::function<void()> change;
    int32_t number;
    std::string mentions;
  };
  // Each case gives the expected error number and a fragment its description must contain.
  // Refusals covered: a name differing only in case, a whitespace-only name, an unknown package by
  // name or by key, a missing file, and a directory.
  const Case cases[] = {
      {[&] { store.AddPackage("z5MIDDLEWARE"); }, 58, "\"z5MIDDLEWARE\" already"},
      {[&] { store.AddPackage("  "); }, 5, "package name is empty"},
      {[&] { store.RemovePackage("Nope"); }, 5, "no package \"Nope\""},
      {[&] { store.InstallComponentByName("Nope", kDllB); }, 5, "\"Nope\""},
      {[&] { store.InstallComponentByKey("{0}", kDllB); }, 5, "{0}"},
      {[&] { store.InstallComponentByName("Z5Middleware", "C:\\Z5\\MISSING.DLL"); }, 53,
       "C:\\Z5\\MISSING.DLL"},
      {[&] { store.InstallComponentByName("Z5Middleware", "C:\\Z5\\FOLDER.DLL"); }, 70,
       "C:\\Z5\\FOLDER.DLL"},
  };
  for (const Case& c : cases) {
    std::string description;
    EXPECT_EQ(ErrorNumber(c.change, &description), c.number) << c.mentions;
    EXPECT_NE(description.find(c.mentions), std::string::npos) << description;
  }
  // None of the seven refused changes may alter a byte of the store.
  EXPECT_EQ(StoreText(), before);
}

// Installing a file that the package holds already replaces its registrations in one change;
// the same file in another package stays.
TEST_F(ComponentCatalogTest, InstallingAFileAgainReplacesItsRegistration) {
  CatalogPackage middleware = store.AddPackage("Z5Middleware");
  store.AddPackage("Other");
  store.InstallComponentByName("Z5Middleware", kDllA);
  store.InstallComponentByName("Z5Middleware", kDllB);
  store.InstallComponentByName("Other", kDllA);
  // A lower-case spelling of kDllA's path counts as the same file, so this replaces the earlier
  // registration instead of adding one. Installing it again by key replaces it once more, with a
  // new key each time.
  CatalogComponent again = store.InstallComponentByName("Z5Middleware", "c:\\z5\\中间件\\a.dll");
  CatalogComponent third = store.InstallComponentByKey(middleware.Key, kDllA);
  EXPECT_NE(third.Key, again.Key);

  std::vector<CatalogPackage> packages = store.Load();
  // After the reinstalls Z5Middleware holds two entries, and the reinstalled A has moved behind B.
  ASSERT_EQ(packages[0].Components.size(), 2u);
  EXPECT_EQ(packages[0].Components[0].Dll, kDllB);
  EXPECT_EQ(packages[0].Components[1].Dll, kDllA);
  EXPECT_EQ(packages[0].Components[1].Key, third.Key);
  // The registration of A in package Other is not touched by reinstalls in another package.
  ASSERT_EQ(packages[1].Components.size(), 1u);
  EXPECT_EQ(packages[1].Components[0].Dll, kDllA);
}

TEST_F(ComponentCatalogTest, ADamagedStoreIsReportedAndKept) {
  // The package lacks its "key" text. Load is expected to fail with 75 and name the package by a
  // 1-based position.
  test::WriteText(store.HostPath(), "{\"packages\": [{\"name\": \"A\"}]}");
  std::string description;
  EXPECT_EQ(ErrorNumber([&] { store.Load(); }, &description), 75);
  EXPECT_NE(description.find("damaged"), std::string::npos) << description;
  EXPECT_NE(description.find("package 1 has no text \"key\""), std::string::npos) << description;
  // A change against the damaged store fails with the same number, and the file is left exactly as
  // written.
  EXPECT_EQ(ErrorNumber([&] { store.AddPackage("B"); }), 75);
  EXPECT_EQ(StoreText(), "{\"packages\": [{\"name\": \"A\"}]}");
}

TEST_F(ComponentCatalogTest, OnlyAnAdministratorChangesIt) {
  // Running the block as another user needs root, so the test is skipped otherwise.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  InitComponentCatalog(t.machine.Get(), true);
  test::OpenToAll(store.HostPath());
  const std::string before = StoreText();
  // Each step that fails in the unprivileged block returns a distinct code from 1 to 4, so a
  // nonzero result shows which step went wrong.
  int result = test::RunUnprivileged([&] {
    // With true, InitComponentCatalog writes the demo packages, so a reader should see exactly
    // that many.
    if (store.Load().size() != DemoCatalogPackages().size()) return 1;  // reading is for everyone
    std::string description;
    if (ErrorNumber([&] { store.AddPackage("Mine"); }, &description) != 70) return 2;
    if (description.find("only an administrator") == std::string::npos) return 3;
    if (ErrorNumber([&] { store.RemovePackage("Z5Middleware"); }) != 70) return 4;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(StoreText(), before);
}

TEST_F(ComponentCatalogTest, ChangesFromSeveralProcessesAreAllKept) {
  // Four processes each add eight packages, so 32 must survive; a lost write from a concurrent
  // process would lower the count.
  constexpr int kProcesses = 4, kEach = 8;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    // Each child builds its own store object, and it leaves through _exit, which skips atexit
    // handlers and destructors in the forked copy; any exception becomes exit status 1.
    pid_t child = fork();
    if (child == 0) {
      try {
        ComponentCatalogStore own(t.machine.Get());
        for (int i = 0; i < kEach; ++i)
          own.AddPackage("P" + std::to_string(p) + "-" + std::to_string(i));
        _exit(0);
      } catch (...) {
        _exit(1);
      }
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(store.Load().size(), static_cast<size_t>(kProcesses * kEach));
}

TEST_F(ComponentCatalogTest, InitMakesTheDemoPackages) {
  // With false the store file is created but left empty; a later call with true fills in the demo
  // packages in DemoCatalogPackages order.
  InitComponentCatalog(t.machine.Get(), false);
  EXPECT_TRUE(test::HostExists(store.HostPath()));
  EXPECT_TRUE(store.Load().empty());
  InitComponentCatalog(t.machine.Get(), true);
  std::vector<std::string> names;
  for (const CatalogPackage& p : store.Load()) names.push_back(p.Name);
  EXPECT_EQ(names, DemoCatalogPackages());
}

// The transaction-server catalog: packages, their components, installing through the component
// collection's utility object, removal saved by SaveChanges.
TEST_F(ComponentCatalogTest, TransactionCatalogObjects) {
  // Other is added first, so Z5Middleware sits at index 1, and Item indexes from 0 here: with
  // Count 2, Item(2) fails with 9.
  store.AddPackage("Other");
  CatalogPackage middleware = store.AddPackage("Z5Middleware");
  auto catalog = t.factory.CreateAs<Catalog>(kTransactionCatalogProgId);
  // This catalog accepts only "Packages" at the top, has no utility object on the package
  // collection, and accepts only "ComponentsInPackage" below a package.
  EXPECT_EQ(ErrorNumber([&] { catalog->GetCollection("Applications"); }), 5);
  auto packages = catalog->GetCollection("Packages");
  // A collection reads the store only when Populate is called.
  EXPECT_EQ(packages->Count(), 0);  // empty until populated
  packages->Populate();
  ASSERT_EQ(packages->Count(), 2);
  EXPECT_EQ(packages->Item(1)->Name(), "Z5Middleware");
  EXPECT_EQ(packages->Item(1)->Key(), middleware.Key);
  EXPECT_EQ(packages->Item(1)->Value("ID").ToText(), middleware.Key);
  EXPECT_EQ(ErrorNumber([&] { packages->Item(2); }), 9);
  EXPECT_EQ(ErrorNumber([&] { packages->GetUtilInterface(); }), 438);
  EXPECT_EQ(ErrorNumber([&] { packages->GetCollection("Components", middleware.Key); }), 5);

  auto components = packages->GetCollection("ComponentsInPackage", middleware.Key);
  // Each install goes through the utility object of the package's component collection, and
  // Populate then shows both. An item's Name is the file name without its folder.
  components->GetUtilInterface()->InstallComponent(kDllA, "", "");
  components->GetUtilInterface()->InstallComponent(kDllB, "", "");
  components->Populate();
  ASSERT_EQ(components->Count(), 2);
  EXPECT_EQ(components->Item(0)->Value("DLL").ToText(), kDllA);
  EXPECT_EQ(components->Item(0)->Name(), "A.DLL");

  // Remove changes only the collection. The store keeps both entries until SaveChanges, which
  // returns how many changes it wrote: 1 the first time, then 0 because nothing is pending.
  components->Remove(0);
  EXPECT_EQ(components->Count(), 1);
  EXPECT_EQ(store.Load()[1].Components.size(), 2u);  // kept until saved
  EXPECT_EQ(components->SaveChanges(), 1);
  EXPECT_EQ(components->SaveChanges(), 0);
  ASSERT_EQ(store.Load()[1].Components.size(), 1u);
  EXPECT_EQ(store.Load()[1].Components[0].Dll, kDllB);
}

TEST_F(ComponentCatalogTest, ComPlusCatalogObjects) {
  store.AddPackage("Z5Middleware");
  auto catalog = t.factory.CreateAs<ComAdminCatalog>(kComPlusCatalogProgId);
  // The COM+ catalog installs directly on the catalog object, matching the package name regardless
  // of case.
  catalog->InstallComponent("Z5MIDDLEWARE", kDllA, "", "");
  EXPECT_EQ(ErrorNumber([&] { catalog->InstallComponent("Nope", kDllA, "", ""); }), 5);
  // The COM+ catalog offers "Applications" instead of "Packages", and "Components" below an
  // application.
  EXPECT_EQ(ErrorNumber([&] { catalog->GetCollection("Packages"); }), 5);
  auto applications = catalog->GetCollection("Applications");
  applications->Populate();
  ASSERT_EQ(applications->Count(), 1);
  auto components = applications->GetCollection("Components", applications->Item(0)->Key());
  components->Populate();
  ASSERT_EQ(components->Count(), 1);
  // The value name is given in lower case here, while the transaction test uses "DLL"; both are
  // expected to find the file.
  EXPECT_EQ(components->Item(0)->Value("dll").ToText(), kDllA);
  EXPECT_EQ(ErrorNumber([&] { components->GetUtilInterface(); }), 438);
  // The transaction-server catalog has no direct installation.
  EXPECT_EQ(ErrorNumber([&] { t.factory.CreateAs<ComAdminCatalog>(kTransactionCatalogProgId); }),
            438);
}

}  // namespace
}  // namespace z5
