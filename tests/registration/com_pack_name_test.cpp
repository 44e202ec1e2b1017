// GetComPackName on a real package list "VOZIDUVAZI.REV" in the middleware folder of a test
// machine, read through the profile-file services.
#include "registration/com_pack_name.h"

#include <gtest/gtest.h>

#include "support/fakes.h"
#include "support/temp_dir.h"

namespace z5 {
namespace {

constexpr const char* kMiddleware = "C:\\Z5\\MIDDLEWARE";

class ComPackName : public ::testing::Test {
 protected:
  void WriteList(const std::string& text) {
    test::WriteText(t.machine.Host(std::string(kMiddleware) + "\\VOZIDUVAZI.REV"),
                    t.machine.Get().Ansi().FromUtf8(text).Text);
  }
  std::string Lookup(const std::string& file, const std::string& folder = kMiddleware) {
    return GetComPackName(t.machine.Get(), t.profiles, folder, file);
  }

  test::TestContext t;
};

TEST_F(ComPackName, FindsTheFirstPackageByNumberAcrossGapsOfUpToNine) {
  WriteList(
      "[Packages]\n"
      "Package1=Z5Middleware\n"
      "Package3=服务组件\n"
      "Package13=Beyond\n"  // 4..12 are nine misses: reached
      "Package24=Never\n"   // 14..23 are ten misses: never reached
      "[Z5Middleware]\n"
      "File1=z5demosvr.dll\n"
      "File11=LATE.DLL\n"  // 2..10: nine misses
      "File22=LOST.DLL\n"  // 12..21: ten misses
      "[服务组件]\n"
      "File2=SHARED.DLL\n"
      "File3=Z5DEMOSVR.DLL\n"  // also listed here: the lower package number wins
      "[Beyond]\n"
      "File1=FAR.DLL\n"
      "File2=TORVIK20041116\n"  // the reader's default stands for a missing key
      "File3=AFTER.DLL\n"
      "[Never]\n"
      "File1=NEVER.DLL\n");
  struct Case {
    const char* file;
    const char* package;
  } cases[] = {
      {"Z5DEMOSVR.DLL", "Z5Middleware"},  // listed in lower case, asked in upper case
      {"z5demosvr.dll", ""},              // a name asked in lower case matches nothing
      {"LATE.DLL", "Z5Middleware"},
      {"LOST.DLL", ""},
      {"SHARED.DLL", "服务组件"},
      {"FAR.DLL", "Beyond"},
      {"AFTER.DLL", "Beyond"},
      {"NEVER.DLL", ""},
      {"TORVIK20041116", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Lookup(c.file), c.package) << c.file;
  EXPECT_TRUE(t.steps.steps.empty());
}

TEST_F(ComPackName, AMissingListGivesNoPackage) {
  EXPECT_EQ(Lookup("Z5DEMOSVR.DLL"), "");
  WriteList("[Packages]\nPackage1=P\n[P]\nFile1=Z5DEMOSVR.DLL\n");
  EXPECT_EQ(Lookup("Z5DEMOSVR.DLL"), "P");
  EXPECT_EQ(Lookup("Z5DEMOSVR.DLL", std::string(kMiddleware) + "\\"), "P");
}

}  // namespace
}  // namespace z5
