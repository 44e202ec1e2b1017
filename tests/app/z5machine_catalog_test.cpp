// z5machine catalog, run as the administrator runs it.
#include <gtest/gtest.h>

#include "components/component_catalog_store.h"
#include "platform/machine.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace z5 {
namespace {

// `root` is declared after `dir` because its initialiser reads `dir`, and members are initialised
// in declaration order.
class Z5MachineCatalog : public ::testing::Test {
 protected:
  test::ProgramResult Run(const std::vector<std::string>& args) {
    return test::RunProgram(test::BinaryPath("z5machine"), args, {{"Z5_MACHINE", root}});
  }
  test::TempDir dir;
  std::string root = dir / "m";
};

TEST_F(Z5MachineCatalog, ListsAndPreparesPackages) {
  // A --demo machine starts with the one package Z5Middleware, which has no files.
  ASSERT_EQ(Run({"init", root, "--demo"}).exitCode, 0);
  auto r = Run({"catalog", "list"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Z5Middleware\n  (no component files)\n");

  ASSERT_EQ(Run({"catalog", "add-package", "业务组件"}).exitCode, 0);
  test::WriteText(dir / "m/drive_c/Z5/A.DLL", "a");
  // The component file is put in through the store in process, after the file was written where
  // C:\Z5\A.DLL lands in drive_c.
  ComponentCatalogStore(*Machine::Open(root)).InstallComponentByName("业务组件", "C:\\Z5\\A.DLL");
  r = Run({"catalog", "list"});
  // Each package is printed on its own line, followed by its files indented two spaces or by "(no
  // component files)".
  EXPECT_EQ(r.out, "Z5Middleware\n  (no component files)\n业务组件\n  C:\\Z5\\A.DLL\n");

  // A lower-case name still removes Z5Middleware, because package names are matched without regard
  // to case.
  r = Run({"catalog", "remove-package", "z5middleware"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Run({"catalog", "list"}).out, "业务组件\n  C:\\Z5\\A.DLL\n");
}

TEST_F(Z5MachineCatalog, RefusesWithAClearMessage) {
  // Before `init` there is no machine.ini, and the error names that file.
  auto r = Run({"catalog", "list"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("machine.ini"), std::string::npos) << r.err;

  ASSERT_EQ(Run({"init", root}).exitCode, 0);
  EXPECT_EQ(Run({"catalog", "list"}).out, "The component catalog has no packages.\n");
  ASSERT_EQ(Run({"catalog", "add-package", "Z5Middleware"}).exitCode, 0);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Both calls are refused: "Z5MIDDLEWARE" is the same name as "Z5Middleware" when case is
  // ignored, and "Nope" names no package.
  const Case cases[] = {
      {{"catalog", "add-package", "Z5MIDDLEWARE"}, "has a package \"Z5MIDDLEWARE\" already"},
      {{"catalog", "remove-package", "Nope"}, "no package \"Nope\""},
  };
  for (const Case& c : cases) {
    r = Run(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // The refused calls leave the catalog as it was.
  EXPECT_EQ(Run({"catalog", "list"}).out, "Z5Middleware\n  (no component files)\n");
}

}  // namespace
}  // namespace z5
