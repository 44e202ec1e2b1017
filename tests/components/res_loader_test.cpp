// The built-in resource loader on the catalogs that the build compiles, and the form fonts.
#include <gtest/gtest.h>

#include "components/form_res_loader.h"
#include "components/res_loader.h"
#include "support/fakes.h"
#include "support/po_catalog.h"
#include "support/scoped_env.h"

namespace z5::test {
namespace {

// The .po sources beside the code are the reference that the compiled catalogs are compared
// against.
const std::string kPoFolder = std::string(Z5_SOURCE_DIR) + "/po";

// The folder comes from the constructor; the base name and language are set afterwards, in that
// order.
Loader Configured(const std::string& base, const std::string& language) {
  Loader loader(DefaultCatalogFolder());
  loader.SetResFileBaseName(base);
  loader.SetLanguageID(language);
  return loader;
}

TEST(ResLoaderTest, EveryMessageOfTheCatalogsComesTranslated) {
  // The lowercase "cht" must find the same catalog that the later test reaches with "CHT".
  for (const auto& [language, file] : {std::pair{"EN", "en.po"}, std::pair{"cht", "zh_TW.po"}}) {
    SCOPED_TRACE(language);
    Loader loader = Configured("Z5Design", language);
    std::vector<PoMessage> messages = ReadPoFile(kPoFolder + "/" + file);
    // A lower limit guards against an empty or wrong file turning the loop into a check of
    // nothing.
    ASSERT_GT(messages.size(), 50u);
    for (const PoMessage& m : messages) EXPECT_EQ(loader.LoadString(m.msgid), m.msgstr);
  }
}

TEST(ResLoaderTest, TheBaseLanguageAndUnknownTextsComeBackUnchanged) {
  struct Case {
    const char* base;
    const char* language;
    const char* text;
    const char* expected;
  } cases[] = {
      {"Z5Design", "CHS", "安装完毕", "安装完毕"},
      {"Z5Design", "", "安装完毕", "安装完毕"},
      {"Z5Design", "JP", "安装完毕", "安装完毕"},
      {"Z5Design", "EN", "不在目录里", "不在目录里"},
      {"Other", "EN", "安装完毕", "安装完毕"},
      {"Z5Design", "EN", "安装完毕", "Installation finished"},
  };
  // The base language, an empty or unknown language, a text missing from the catalog and an
  // unknown base name all return the text unchanged; only the last case translates.
  for (const Case& c : cases)
    EXPECT_EQ(Configured(c.base, c.language).LoadString(c.text), c.expected)
        << c.base << " " << c.language;
}

TEST(ResLoaderTest, ChangingTheLanguageChangesTheTranslations) {
  Loader loader = Configured("Z5Design", "EN");
  EXPECT_EQ(loader.LoadString("安装结果"), "Install result");
  // The same loader switches catalogs on each SetLanguageID, and CHS gives back the source text.
  loader.SetLanguageID("CHT");
  EXPECT_EQ(loader.LoadString("安装结果"), "安裝結果");
  loader.SetLanguageID("CHS");
  EXPECT_EQ(loader.LoadString("安装结果"), "安装结果");
}

// A copy of the installer without catalogs beside it finds the ones that set-up copied into the
// machine's folder.
TEST(ResLoaderTest, TheCatalogsCopiedIntoTheMachineTranslate) {
  TestMachine machine;
  ASSERT_TRUE(CopyCatalogsToMachine(machine.Get()));
  // Copying a second time, over the first copy, must still succeed.
  ASSERT_TRUE(CopyCatalogsToMachine(machine.Get())) << "a second copy replaces the first";
  Loader loader(machine.Root() + "/locale");
  loader.SetResFileBaseName("Z5Design");
  loader.SetLanguageID("EN");
  EXPECT_EQ(loader.LoadString("读取Vorante Z/5 的安装信息"),
            "Reading the Vorante Z/5 install information");
  {
    // For this block Z5_LOCALE_DIR points at a folder that does not exist. With no catalogs to
    // copy, the call still counts as a success.
    ScopedEnv noCatalogs("Z5_LOCALE_DIR", (machine.Root() + "/nowhere").c_str());
    EXPECT_TRUE(CopyCatalogsToMachine(machine.Get())) << "no catalogs: nothing to copy";
  }
}

TEST(FormResLoaderTest, EachLanguageHasAFontWithItsCharacters) {
  // CHS, CHT and an empty language share one font, while "en" gets another face at size 10.
  EXPECT_EQ(FormFontFor("CHS"), (FormFont{"WenQuanYi Micro Hei", 9}));
  EXPECT_EQ(FormFontFor("CHT"), (FormFont{"WenQuanYi Micro Hei", 9}));
  EXPECT_EQ(FormFontFor(""), (FormFont{"WenQuanYi Micro Hei", 9}));
  EXPECT_EQ(FormFontFor("en"), (FormFont{"DejaVu Sans", 10}));
}

}  // namespace
}  // namespace z5::test
