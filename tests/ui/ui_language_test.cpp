/*
 * Checks that DetectUiLanguage reads the SystemLocale value from a machine's machine.ini and maps
 * it to an interface language. It also checks that StatusFontFor picks a font for each language
 * and that frmSetup passes the font for its language to the front end.
 */
#include "ui/ui_language.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "support/fakes.h"
#include "ui/frm_setup.h"

namespace z5 {
namespace {

// A machine whose machine.ini holds `localeLine` in place of its SystemLocale line ("" drops it).
std::unique_ptr<Machine> MachineWithLocale(test::TestMachine& m, const std::string& localeLine) {
  // The value is replaced from the key to the end of its line, keeping the newline, and the
  // machine is opened again so that it reads the edited file.
  std::string ini = test::ReadText(m.Root() + "/machine.ini");
  size_t at = ini.find("SystemLocale=");
  EXPECT_NE(at, std::string::npos);
  size_t end = ini.find('\n', at);
  ini.replace(at, end - at, localeLine);
  test::WriteText(m.Root() + "/machine.ini", ini);
  return Machine::Open(m.Root());
}

// Decimal and 0x hex are both accepted, with blanks around = and the value. 2052 and 1028 map to
// the two Chinese interfaces, while empty, non-numeric, trailing-junk or negative values fall back
// to kOther.
TEST(DetectUiLanguage, MapsTheSystemLocaleOfTheMachine) {
  struct Case {
    const char* line;
    int16_t language;
  } cases[] = {
      {"SystemLocale=2052", uilang::kSimplifiedChinese},
      {"SystemLocale=1028", uilang::kTraditionalChinese},
      {"SystemLocale=1033", uilang::kOther},
      {"SystemLocale=3076", uilang::kOther},  // Chinese, Hong Kong: not one of the two
      {"SystemLocale=0x0804", uilang::kSimplifiedChinese},
      {"SystemLocale=0X404", uilang::kTraditionalChinese},
      {"SystemLocale = 2052 ", uilang::kSimplifiedChinese},
      {"SystemLocale=", uilang::kOther},
      {"SystemLocale=chs", uilang::kOther},
      {"SystemLocale=2052x", uilang::kOther},
      {"SystemLocale=-2052", uilang::kOther},
      {"", uilang::kOther},  // no such key
  };
  for (const Case& c : cases) {
    test::TestMachine m;
    auto machine = MachineWithLocale(m, c.line);
    EXPECT_EQ(DetectUiLanguage(*machine), c.language) << c.line;
  }
}

TEST(DetectUiLanguage, AFreshMachineIsSimplifiedChinese) {
  test::TestMachine m;
  EXPECT_EQ(DetectUiLanguage(m.Get()), uilang::kSimplifiedChinese);
}

TEST(StatusFont, FollowsTheInterfaceLanguage) {
  EXPECT_EQ(StatusFontFor(0), (UiFont{"宋体", 9, 134}));
  EXPECT_EQ(StatusFontFor(1), (UiFont{"新細明體", 9, 136}));
  EXPECT_EQ(StatusFontFor(2), (UiFont{"Tahoma", 10, std::nullopt}));
  // A language without a font of its own gets the same font as language 2.
  EXPECT_EQ(StatusFontFor(7), StatusFontFor(2));

  // The progress window hands the font of its language to the front end.
  test::ScriptedFrontend ui;
  frmSetup setup(ui);
  setup.SetStatusFont(uilang::kTraditionalChinese);
  ASSERT_TRUE(ui.statusFont);
  EXPECT_EQ(ui.statusFont->Name, "新細明體");
}

}  // namespace
}  // namespace z5
