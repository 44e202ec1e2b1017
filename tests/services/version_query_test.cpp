// The logged-in product's edition.
#include <gtest/gtest.h>

#include "services/mmts.h"
#include "services/session_fakes.h"
#include "support/fakes.h"

namespace z5::test {
namespace {

class VersionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mmts.UseErrorRecord(t.ctx.Err);
    // Each test starts logged in with "QRA". If the login returns anything other than -1, the
    // assertion stops the test before its body runs.
    ASSERT_EQ(mmts.LoginMiddleware("QRA"), -1);
  }
  TestContext t;
  MMTS mmts{t.factory, t.ui};
  FakeSessionComponents session{t.factory};
  std::shared_ptr<FakeLogin>& login = session.login;
};

TEST_F(VersionTest, TheEditionComesUpperCasedFromTheProperties) {
  struct Case {
    const char* props;
    const char* expected;
  } cases[] = {
      {"Language=CHS;Z5Version=qrb", "QRB"},
      {"z5version=QRA;", "QRA"},
      {"Language=EN;OldZ5Version=qrc;Z5Version=QRA", "QRC"},  // inside a longer key name
      {"Language=EN", ""},
  };
  // The third case gives "QRC" from OldZ5Version, so the key is found inside a longer key name;
  // the last case shows that a missing key gives "". Every case must leave the message list empty.
  for (const Case& c : cases) {
    login->propsString = c.props;
    EXPECT_EQ(mmts.GetZ5Version(), c.expected) << c.props;
  }
  EXPECT_TRUE(t.ui.messages.empty());
}

TEST_F(VersionTest, AFailureIsShownInACriticalMessageBoxAndNotPassedOn) {
  // With the Z5ResLoader.Loader component overridden to null and the properties call failing, the
  // query must still return "" without throwing and show exactly one critical box carrying the
  // method name and the failure text.
  ComponentFactory::Override noLoader(t.factory, "Z5ResLoader.Loader", nullptr);
  login->propsFails = true;
  std::string version = "unset";
  EXPECT_NO_THROW(version = mmts.GetZ5Version());
  EXPECT_EQ(version, "");
  ASSERT_EQ(t.ui.messages.size(), 1u);
  EXPECT_EQ(t.ui.messages[0].text, "MMTS::GetZ5Version::\r\nthe login has no properties");
  EXPECT_EQ(t.ui.messages[0].style, msgbox::kCritical);
  EXPECT_EQ(t.ui.messages[0].title, "Vorante提示");
}

TEST_F(VersionTest, ACallersPendingErrorIsNotReportedAsTheQuerysOwn) {
  // An error number set before the call, here 53, must be left as it was and must raise no
  // message, even though the query itself succeeds.
  t.ctx.Err = {53, "Z5PAVInstall.clsFile", "File not found", "", 0};
  login->propsString = "Z5Version=qra";
  EXPECT_EQ(mmts.GetZ5Version(), "QRA");
  EXPECT_TRUE(t.ui.messages.empty());
  EXPECT_EQ(t.ctx.Err.Number, 53);
}

}  // namespace
}  // namespace z5::test
