// Setting a product up is for a machine without one: a machine where a product's keys or a login
// profile are there already is refused before anything is written.
#include "driver/demo_product.h"

#include <gtest/gtest.h>

#include "components/login_profile.h"
#include "support/fakes.h"

namespace z5::test {
namespace {

TEST(DemoProduct, SettingUpRefusesAMachineWithAProductOrALogin) {
  TestMachine fresh;
  EXPECT_TRUE(CheckNoProduct(fresh.Get()));

  for (const char* edition : {"QRA", "QRC"}) {
    SCOPED_TRACE(edition);
    TestMachine m;
    ASSERT_TRUE(InitProduct(m.Get(), {edition, "5.1"}, false));
    Status s = CheckNoProduct(m.Get());
    EXPECT_FALSE(s);
    EXPECT_NE(s.Text.find("SOFTWARE\\VORANTE\\VXMIDDLEWARE"), std::string::npos) << s.Text;
  }

  TestMachine withLogin;
  ASSERT_TRUE(WriteLoginProfile(withLogin.Root(), {{"UserName", "WANG"}}));
  Status s = CheckNoProduct(*Machine::OpenFolder(withLogin.Root()));
  EXPECT_FALSE(s);
  EXPECT_NE(s.Text.find("WANG"), std::string::npos) << s.Text;
}

}  // namespace
}  // namespace z5::test
