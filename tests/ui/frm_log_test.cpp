/*
 * Checks the install-result window frmLog against a scripted front end, and checks the layout
 * functions that place its controls. Lines go in through AddList or AddLines. They come back as
 * Text, joined by CRLF, and as Lines. They reach the front end's result window only on Show, which
 * loads the form first when Load was not called. LayoutResultWindow places the OK button and the
 * text box in twips, and the pixel variant converts at fifteen twips per pixel.
 */
#include "ui/frm_log.h"

#include <gtest/gtest.h>

#include "support/fakes.h"
#include "translating_localizer.h"
#include "ui/result_layout.h"

namespace z5 {
namespace {

using Lines = std::vector<std::string>;

TEST(frmLog, AddListJoinsLinesWithCarriageReturnLineFeed) {
  test::ScriptedFrontend ui;
  BaseLanguage lang;
  frmLog log(ui, lang);
  // The line added before ClearList must be gone afterwards, so clearing resets both Text and
  // Lines.
  log.AddList("old");
  log.ClearList();
  EXPECT_EQ(log.Text(), "");
  log.AddList("A");
  log.AddList("B");
  // Separators go only between lines: two lines give "A\r\nB", with no trailing CRLF.
  EXPECT_EQ(log.Text(), "A\r\nB");
  EXPECT_EQ(log.Lines(), (Lines{"A", "B"}));

  // An empty line on an empty text leaves it empty; later empty lines do count.
  log.ClearList();
  log.AddList("");
  EXPECT_EQ(log.Text(), "");
  EXPECT_TRUE(log.Lines().empty());
  log.AddList("第一行");
  log.AddList("");
  // A non-string Variant is turned into its text, so the int32 3 ends up as the line "3".
  log.AddList(Variant(int32_t{3}));
  // The empty second line is kept because the text is no longer empty, which shows as two CRLFs in
  // a row.
  EXPECT_EQ(log.Text(), "第一行\r\n\r\n3");
  EXPECT_EQ(log.Lines(), (Lines{"第一行", "", "3"}));
}

// A whole list given at once shows the same text as AddList of each of its lines, whether the
// window takes the list itself or copies it; the given list is never changed.
TEST(frmLog, AddLinesShowsWhatAddListOfEachLineWould) {
  struct Case {
    Lines before, given, after;
  };
  // Each case adds `before` to both windows, then `given` through AddLines on one and through
  // AddList line by line on the other, then `after` to both. The cases cover a leading empty line,
  // empty lines inside the list, lines that themselves hold CRLF, and an empty list.
  const std::vector<Case> cases = {
      {{}, {"安装文件: A.DLL", "复制文件 A 到 B"}, {}},
      {{}, {"A", "B"}, {"C"}},
      {{"A"}, {"B", "", "C"}, {}},
      {{}, {"", "A", ""}, {}},
      {{}, {"A\r\nB", "C\r\n"}, {"D"}},
      {{}, {}, {"A"}},
  };
  for (const Case& c : cases) {
    test::ScriptedFrontend ui, expectedUi;
    BaseLanguage lang;
    frmLog log(ui, lang), expected(expectedUi, lang);
    auto given = std::make_shared<SpooledLines>();
    for (const auto& line : c.given) given->Append(line);
    auto both = [&](const Lines& lines) {
      for (const auto& line : lines) {
        log.AddList(line);
        expected.AddList(line);
      }
    };
    both(c.before);
    log.AddLines(given);
    for (const auto& line : c.given) expected.AddList(line);
    // If the window kept appending to the caller's list, lines added after AddLines would turn up
    // in `given`, and the Items check below would catch them.
    both(c.after);
    EXPECT_EQ(log.Text(), expected.Text());
    EXPECT_EQ(log.Lines(), expected.Lines());
    EXPECT_EQ(given->Items(), c.given);
    // Show hands the lines to the front end, so comparing resultLines checks what is displayed and
    // not only the stored text.
    log.Show();
    expected.Show();
    EXPECT_EQ(ui.resultLines, expectedUi.resultLines);
  }
}

TEST(frmLog, LoadLocalisesTitleAndCaptionAndLetsTheLoaderSetTheFont) {
  test::ScriptedFrontend ui;
  test::TranslatingLocalizer lang;
  // Only the title and the OK caption are in the table, so any other text the form looks up comes
  // back unchanged.
  lang.table = {{"安装结果", "Install result"}, {"确定(&O)", "&OK"}};
  std::string seenName;
  // The loader callback runs during Load with the form's window, which reports the name frmLog;
  // the font it sets is what Show later hands to the front end.
  frmLog log(ui, lang, [&](FormWindow& window) {
    seenName = window.FormName();
    window.SetFont({"Tahoma", 10, std::nullopt});
  });
  log.Load();
  EXPECT_EQ(log.Title(), "Install result");
  EXPECT_EQ(log.OkCaption(), "&OK");
  EXPECT_EQ(seenName, "frmLog");

  log.ClearList();
  log.AddList("A.DLL 拷贝失败");
  log.AddList("B.SQL 执行失败");
  log.Show();
  // Show opens exactly one result window and passes it the translated title and the lines added
  // after ClearList.
  EXPECT_EQ(ui.resultWindows, 1);
  EXPECT_EQ(ui.resultTitle, "Install result");
  EXPECT_EQ(ui.resultLines, (Lines{"A.DLL 拷贝失败", "B.SQL 执行失败"}));
  ASSERT_TRUE(ui.resultFont);
  EXPECT_EQ(ui.resultFont->Name, "Tahoma");
}

TEST(frmLog, FailuresWhileLoadingKeepTheDesignTimeTextsAndFonts) {
  test::ScriptedFrontend ui;
  test::TranslatingLocalizer lang;
  // Every lookup now throws, and so does the loader, yet Show must still succeed: the Chinese base
  // texts stay and no font is passed.
  lang.failing = true;
  frmLog log(ui, lang, [](FormWindow&) { throw Z5Error(429, "FrmRes", "cannot create"); });
  log.AddList("A");
  log.Show();  // loads on its own
  EXPECT_EQ(ui.resultTitle, "安装结果");
  EXPECT_EQ(log.OkCaption(), "确定(&O)");
  EXPECT_FALSE(ui.resultFont);
  EXPECT_EQ(ui.resultLines, (Lines{"A"}));
}

// Worked through: the button sits 75 twips from the right and 150 from the bottom, at 9000 − 1350
// − 75 = 7575 and 5400 − 420 − 150 = 4830. The text box starts at 75,75 and is 9000 − 150 = 8850
// wide. It stops 150 above the button, so it is 5400 − 420 − 300 = 4680 high. Maximized lays out
// the same as Normal.
TEST(ResultLayout, PlacesButtonAndTextByTheirMargins) {
  // 9000 x 5400 twips inner area (600 x 360 pixels), button 1350 x 420.
  auto layout = LayoutResultWindow(WindowState::Normal, 9000, 5400, 1350, 420);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->cmdOK, (ControlRect{9000 - 1350 - 75, 5400 - 420 - 150, 1350, 420}));
  EXPECT_EQ(layout->txtLog, (ControlRect{75, 75, 9000 - 150, 5400 - 420 - 150 - 150}));
  EXPECT_EQ(LayoutResultWindow(WindowState::Maximized, 9000, 5400, 1350, 420), layout);

  // Minimized: nothing is laid out.
  EXPECT_FALSE(LayoutResultWindow(WindowState::Minimized, 0, 0, 1350, 420));

  // Smaller than the margins: zeros, never negative sizes or positions.
  auto tiny = LayoutResultWindow(WindowState::Normal, 100, 300, 1350, 420);
  ASSERT_TRUE(tiny);
  // In a 100 × 300 area the button's left would be 100 − 1350 − 75 = −1325 and its top 300 − 420 −
  // 150 = −270; both are clamped to 0, as are the text box's width of −50 and height of −420.
  EXPECT_EQ(tiny->cmdOK, (ControlRect{0, 0, 1350, 420}));
  EXPECT_EQ(tiny->txtLog, (ControlRect{75, 75, 0, 0}));
  // Only the width is too small here: the button's left of −425 clamps to 0, while the text box
  // keeps 1000 − 150 = 850 by 4680.
  auto narrow = LayoutResultWindow(WindowState::Normal, 1000, 5400, 1350, 420);
  EXPECT_EQ(narrow->cmdOK.Left, 0);
  EXPECT_EQ(narrow->txtLog.Width, 850);
  EXPECT_EQ(narrow->txtLog.Height, 5400 - 420 - 300);
}

TEST(ResultLayout, ConvertsPixelsAtFifteenTwipsEach) {
  EXPECT_EQ(PixelsToTwips(96), 1440);
  EXPECT_EQ(TwipsToPixels(1440), 96);
  // TwipsToPixels rounds to the nearest pixel: 82 / 15 ≈ 5.47 gives 5, and 83 / 15 ≈ 5.53 gives 6.
  EXPECT_EQ(TwipsToPixels(75), 5);
  EXPECT_EQ(TwipsToPixels(82), 5);
  EXPECT_EQ(TwipsToPixels(83), 6);
  EXPECT_EQ(TwipsToPixels(180), 12);  // 9 points
  // In pixels the margins become 75 / 15 = 5 and 150 / 15 = 10. The button lands at 600 − 96 − 5 =
  // 499, 360 − 28 − 10 = 322, and the text box is 600 − 10 = 590 by 360 − 28 − 20 = 312.
  auto layout = LayoutResultWindowPixels(WindowState::Normal, 600, 360, 96, 28);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->cmdOK, (ControlRect{600 - 96 - 5, 360 - 28 - 10, 96, 28}));
  EXPECT_EQ(layout->txtLog, (ControlRect{5, 5, 590, 360 - 28 - 20}));
  EXPECT_FALSE(LayoutResultWindowPixels(WindowState::Minimized, 600, 360, 96, 28));
}

}  // namespace
}  // namespace z5
