// Texts in the user's language: the properties lookup, the resource loader's calls, the spaces
// around a translation, the pending error, and the real catalogs.
#include <gtest/gtest.h>

#include <optional>

#include "components/account_service_components.h"
#include "services/mmts.h"
#include "services/session_fakes.h"
#include "support/fakes.h"

namespace z5::test {
namespace {

// Every test starts logged in through the fake login, so MMTS holds a login object whose
// propsString a test can change between lookups. MMTS's errors go to the context's record.
class LocalisationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mmts.UseErrorRecord(t.ctx.Err);
    // -1 is the success value of LoginMiddleware, and FakeLogin::result defaults to it.
    ASSERT_EQ(mmts.LoginMiddleware("QRA"), -1);
  }

  // Registers the bracketing loader.
  void UseFakeLoader() {
    // The override is kept in loaderGuard, so the fake stays registered until the fixture ends.
    // Every creation hands out the same loader, and loadersMade counts how often MMTS asked for
    // one.
    loaderGuard.emplace(t.factory, "Z5ResLoader.Loader", [this] {
      ++loadersMade;
      return loader;
    });
  }

  TestContext t;
  MMTS mmts{t.factory, t.ui};
  FakeSessionComponents session{t.factory};
  // This is a reference into session, so a change to login's fields is what MMTS reads at its next
  // properties call.
  std::shared_ptr<FakeLogin>& login = session.login;
  std::shared_ptr<FakeResLoader> loader = std::make_shared<FakeResLoader>();
  int loadersMade = 0;
  std::optional<ComponentFactory::Override> loaderGuard;
};

// The value is upper-cased and ends at the next ';' or at the end. "xLanguage=EN;Language=CHS"
// yields EN because "Language=" is first found inside "xLanguage". In the Database case only the
// first '=' after the key splits, and the rest belongs to the value.
TEST_F(LocalisationTest, GetPropsValueFindsTheFirstKeyAndEqualsSignIgnoringCase) {
  struct Case {
    const char* props;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Language=chs", "Language", "CHS"},
      {"xLanguage=EN;Language=CHS", "Language", "EN"},  // the tail of a longer key matches first
      {"LANGUAGE=en;", "Language", "EN"},
      {"Z5Version=qrb", "Language", ""},
      {"", "Language", ""},
      {"Database=sqlite:C:\\a=b.db;Language=en", "Database", "SQLITE:C:\\A=B.DB"},
  };
  for (const Case& c : cases) {
    login->propsString = c.props;
    EXPECT_EQ(mmts.GetPropsValue(c.key), c.expected) << c.props;
  }
}

TEST_F(LocalisationTest, GetPropsValueIsEmptyWhenThePropertiesCannotBeRead) {
  login->propsFails = true;
  ErrRecord failure;
  EXPECT_EQ(mmts.GetPropsValue("Language", &failure), "");
  // 440 is the number that FakeLogin::PropsString throws, so the failure arrives in the record
  // instead of as an exception.
  EXPECT_EQ(failure.Number, 440);
}

TEST_F(LocalisationTest, BlankTextsAreEmptyAndNeverLookedUp) {
  UseFakeLoader();
  EXPECT_EQ(mmts.LoadLangString(""), "");
  EXPECT_EQ(mmts.LoadLangString("   "), "");
  // Empty or all-space text returns before any loader is created.
  EXPECT_EQ(loadersMade, 0);
}

TEST_F(LocalisationTest, SpacesStayAroundTheTranslationAndOtherBlanksBelongToTheKey) {
  login->propsString = "Language=en";
  UseFakeLoader();
  // Only spaces are stripped, and they are put back around the bracketed translation. The tab
  // stays in the key, so the loader is asked for "\t文件" and the two trailing spaces come back
  // outside the brackets.
  EXPECT_EQ(mmts.LoadLangString(" 文件 "), " [EN:文件] ");
  EXPECT_EQ(mmts.LoadLangString("\t文件  "), "[EN:\t文件]  ");
  EXPECT_EQ(loader->asked, (std::vector<std::string>{"文件", "\t文件"}));
}

TEST_F(LocalisationTest, TheLoaderIsMadeOnceAndConfiguredOnlyWhenItDiffers) {
  login->propsString = "Language=EN";
  UseFakeLoader();
  // Three lookups create one loader. The fake starts with an empty base and language, so MMTS sets
  // each of them exactly once and not again when the loader already holds the value.
  for (int i = 0; i < 3; ++i) mmts.LoadLangString("安装完毕");
  EXPECT_EQ(loadersMade, 1);
  EXPECT_EQ(loader->base, "Z5Design");
  EXPECT_EQ(loader->baseSets, 1);
  EXPECT_EQ(loader->languageSets, 1);
}

TEST_F(LocalisationTest, TheLanguageIsLookedUpUntilItIsFoundAndThenKept) {
  login->propsString = "Z5Version=QRA";
  UseFakeLoader();
  // With no Language entry the loader is asked with an empty language. CurrentLanguage stays
  // empty, so the next lookup reads the properties again.
  EXPECT_EQ(mmts.LoadLangString("安装完毕"), "[:安装完毕]");
  EXPECT_EQ(mmts.CurrentLanguage(), "");
  login->propsString = "Language=en";
  EXPECT_EQ(mmts.LoadLangString("安装完毕"), "[EN:安装完毕]");
  login->propsString = "Language=CHT";
  // Once EN is found it is kept, so the later change to CHT is never read.
  EXPECT_EQ(mmts.LoadLangString("安装完毕"), "[EN:安装完毕]");
}

TEST_F(LocalisationTest, WithoutALoaderTextsStayInTheBaseLanguageAndThePendingErrorSurvives) {
  // Registering nullptr makes the factory fail to create the loader, and the text comes back
  // untranslated.
  ComponentFactory::Override missing(t.factory, "Z5ResLoader.Loader", nullptr);
  const ErrRecord pending{53, "Z5PAVInstall.clsFile", "File not found", "Z5.HLP", 12};
  t.ctx.Err = pending;
  EXPECT_EQ(mmts.LoadLangString("  正在安装 %1 "), "  正在安装 %1 ");
  EXPECT_EQ(mmts.FormatLangString("拷贝文件 %1 时出现错误:%2", {"A.DLL", "Disk full"}),
            "拷贝文件 A.DLL 时出现错误:Disk full");
  // Failing to create the loader leaves the error that was pending before the lookups untouched.
  EXPECT_EQ(t.ctx.Err, pending);

  t.ctx.Err.Clear();
  EXPECT_EQ(mmts.LoadLangString("安装完毕"), "安装完毕");
  EXPECT_EQ(t.ctx.Err, ErrRecord{}) << "the loader's failure must not stay behind";
}

TEST_F(LocalisationTest, AFailedLoaderIsMadeAgainAtTheNextText) {
  login->propsString = "Language=EN";
  {
    ComponentFactory::Override missing(t.factory, "Z5ResLoader.Loader", nullptr);
    // The failed creation is not remembered: after this scope the next lookup tries again and gets
    // the fake.
    EXPECT_EQ(mmts.LoadLangString("安装完毕"), "安装完毕");
  }
  UseFakeLoader();
  EXPECT_EQ(mmts.LoadLangString("安装完毕"), "[EN:安装完毕]");
}

TEST_F(LocalisationTest, FormatLangStringTranslatesTheWholeTemplateThenFillsIt) {
  login->propsString = "Language=EN";
  UseFakeLoader();
  EXPECT_EQ(mmts.FormatLangString("拷贝文件 %1 时出现错误:%2 ", {"A.DLL", "磁盘已满"}),
            "[EN:拷贝文件 A.DLL 时出现错误:磁盘已满] ");
  // The trailing space is stripped before the lookup and put back after filling. %1 and %2 are
  // filled only after translation, so the loader sees the template with its placeholders.
  EXPECT_EQ(loader->asked.back(), "拷贝文件 %1 时出现错误:%2");
}

// The built-in loader on the catalogs that the build compiled.
class CatalogLoaderTest : public ::testing::Test {
 protected:
  // Registers the real account-service components, with each progId resolving to itself. The
  // session fakes in `session` still supply login and shared properties.
  CatalogLoaderTest() {
    AddAccountServiceComponents(t.factory, t.machine.Get(), t.ui);
    t.factory.SetLookup([](const std::string& progId) { return progId; });
  }

  // Each call builds a new MMTS, because one MMTS keeps the first language it finds.
  std::unique_ptr<MMTS> LoggedIn(const std::string& props) {
    session.login->propsString = props;
    auto mmts = std::make_unique<MMTS>(t.factory, t.ui);
    EXPECT_EQ(mmts->LoginMiddleware("QRA"), -1);
    return mmts;
  }

  TestContext t;
  FakeSessionComponents session{t.factory};
};

// CHS, a missing Language entry and a text absent from the catalog all return the text unchanged.
// Spaces around the text survive the real loader too.
TEST_F(CatalogLoaderTest, TextsComeInTheLoggedInLanguage) {
  struct Case {
    const char* props;
    const char* text;
    const char* expected;
  } cases[] = {
      {"Language=EN", " 安装完毕 ", " Installation finished "},
      {"Language=en;Z5Version=QRB", "正在安装 %1 ", "Installing %1 "},
      {"Language=CHT", "安装完毕", "安裝完畢"},
      {"Language=CHS", "安装完毕", "安装完毕"},
      {"Z5Version=QRA", "安装完毕", "安装完毕"},
      {"Language=EN", "不在目录里的文本", "不在目录里的文本"},
  };
  for (const Case& c : cases) {
    auto mmts = LoggedIn(c.props);
    EXPECT_EQ(mmts->LoadLangString(c.text), c.expected) << c.props << " " << c.text;
  }
}

TEST_F(CatalogLoaderTest, MessagesAreTranslatedAndFilled) {
  auto en = LoggedIn("Language=EN");
  EXPECT_EQ(en->FormatLangString("保存部署包信息到账套时出现错误: %1", {"磁盘已满"}),
            "Error while saving the package information to the account set: 磁盘已满");
  auto cht = LoggedIn("Language=CHT");
  EXPECT_EQ(cht->FormatLangString("拷贝文件 %1 时出现错误:%2", {"A.DLL", "x"}),
            "拷貝檔案 A.DLL 時出現錯誤:x");
}

// With fails set, SetFormFont throws a Z5Error, which ApplyFormResources must swallow.
class RecordingWindow : public LocalizableWindow {
 public:
  void SetFormFont(const std::string& family, int points) override {
    if (fails) throw Z5Error(5, "frmLog", "the window is gone");
    fonts.push_back({family, points});
  }
  std::vector<FormFont> fonts;
  bool fails = false;
};

TEST_F(CatalogLoaderTest, TheFormLoaderSetsTheFontOfTheLanguage) {
  RecordingWindow window;
  LoggedIn("Language=EN")->ApplyFormResources(window);
  LoggedIn("Language=CHT")->ApplyFormResources(window);
  // The font family and size of each language are recorded in the order of the two calls.
  EXPECT_EQ(window.fonts, (std::vector<FormFont>{{"DejaVu Sans", 10}, {"WenQuanYi Micro Hei", 9}}));
}

TEST_F(CatalogLoaderTest, FormResourceFailuresAreIgnored) {
  RecordingWindow window;
  auto mmts = LoggedIn("Language=EN");
  window.fails = true;
  EXPECT_NO_THROW(mmts->ApplyFormResources(window));
  window.fails = false;
  // With the form loader missing, ApplyFormResources also throws nothing. fonts is still empty,
  // because the earlier call threw before recording.
  ComponentFactory::Override missing(t.factory, "FrmRes.FrmResLoader", nullptr);
  auto other = LoggedIn("Language=EN");
  EXPECT_NO_THROW(other->ApplyFormResources(window));
  EXPECT_TRUE(window.fonts.empty());
}

}  // namespace
}  // namespace z5::test
