/*
 * Checks how a message-box style number turns into buttons: their codes and order, the default
 * button, the code for closing without a choice and the unattended answers. It also checks the
 * localised captions with their & access keys. The console prompt lists these captions and parses
 * a typed reply against them, and MessageBoxText renders the box as plain lines.
 */
#include "ui/message_buttons.h"

#include <gtest/gtest.h>

#include "platform/frontend.h"
#include "translating_localizer.h"
#include "ui/terminal_text.h"

namespace z5 {
namespace {

using namespace msgbox;

TEST(MessageButtons, FollowTheStyle) {
  struct Case {
    int style;
    std::vector<int> codes;
    size_t defaultButton;
    std::optional<int> close;
    int yes, no;
  } cases[] = {
      {kOkOnly | kExclamation, {kOk}, 0, kOk, kOk, kOk},
      {kOkCancel | kDefaultButton2, {kOk, kCancel}, 1, kCancel, kOk, kCancel},
      {kAbortRetryIgnore | kDefaultButton3,
       {kAbort, kRetry, kIgnore},
       2,
       std::nullopt,
       kIgnore,
       kAbort},
      {kYesNoCancel | kDefaultButton3, {kYes, kNo, kCancel}, 2, kCancel, kYes, kNo},
      {kYesNo | kQuestion, {kYes, kNo}, 0, std::nullopt, kYes, kNo},
      {kYesNo | kDefaultButton3, {kYes, kNo}, 1, std::nullopt, kYes, kNo},  // beyond: the last
      {kRetryCancel | kCritical, {kRetry, kCancel}, 0, kCancel, kRetry, kCancel},
      {9, {kOk}, 0, kOk, kOk, kOk},  // unknown button set
  };
  // A default-button flag past the number of buttons selects the last one. CloseCodeOf is empty
  // for the Abort/Retry/Ignore and Yes/No sets, and an unknown set acts as OK only.
  for (const Case& c : cases) {
    EXPECT_EQ(ButtonCodesOf(c.style), c.codes) << c.style;
    EXPECT_EQ(DefaultButtonOf(c.style, c.codes.size()), c.defaultButton) << c.style;
    EXPECT_EQ(CloseCodeOf(c.style), c.close) << c.style;
    EXPECT_EQ(UnattendedAnswerOf(c.style, true), c.yes) << c.style;
    EXPECT_EQ(UnattendedAnswerOf(c.style, false), c.no) << c.style;
  }
}

TEST(MessageButtons, CaptionsAreLocalisedAndKeepTheirAccessKeys) {
  test::TranslatingLocalizer lang;
  lang.table = {{"是(&Y)", "&Yes"}, {"否(&N)", ""}};
  auto buttons = ButtonsOf(kYesNoCancel, lang);
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0].Caption, "&Yes");
  EXPECT_EQ(buttons[1].Caption, "否(&N)");  // an empty translation keeps the base caption
  EXPECT_EQ(buttons[2].Caption, "取消(&C)");
  // A localizer that throws leaves the base caption in place.
  lang.failing = true;
  EXPECT_EQ(ButtonsOf(kOkOnly, lang)[0].Caption, "确定(&O)");

  // The key is the letter after a single &, lower-cased; && stands for a literal ampersand and is
  // skipped, and a caption without a key gives 0.
  EXPECT_EQ(AccessKeyOf("是(&Y)"), 'y');
  EXPECT_EQ(AccessKeyOf("&No"), 'n');
  EXPECT_EQ(AccessKeyOf("R&&D &x"), 'x');
  EXPECT_EQ(AccessKeyOf("确定"), 0);
  EXPECT_EQ(PlainCaption("是(&Y)"), "是(Y)");
  EXPECT_EQ(PlainCaption("R&&D"), "R&D");
}

TEST(ConsoleQuestion, PromptAndAnswers) {
  BaseLanguage lang;
  auto buttons = ButtonsOf(kYesNoCancel, lang);
  // The prompt joins the plain captions with slashes and shows the default one in brackets.
  EXPECT_EQ(ChoicePrompt(buttons, 1), "是(Y) / 否(N) / 取消(C) [否(N)]: ");
  struct Case {
    const char* typed;
    std::optional<int> code;
  } cases[] = {{"", kNo},           {"  ", kNo},         {"y", kYes},    {"Y", kYes},
               {"c", kCancel},      {"1", kYes},         {"3", kCancel}, {"4", std::nullopt},
               {"0", std::nullopt}, {"x", std::nullopt}, {"否(N)", kNo}, {"yes", std::nullopt}};
  // A blank reply picks the default, No. A key letter in either case, a 1-based number or the
  // whole plain caption picks a button; anything else, including the word yes, gives none.
  for (const Case& c : cases) EXPECT_EQ(ParseChoice(c.typed, buttons, 1), c.code) << c.typed;
}

TEST(ConsoleQuestion, MessageBoxText) {
  // CRLF becomes a newline, and the icon marker goes before the title; without an icon only the
  // title shows, and with an empty title only the marker.
  EXPECT_EQ(MessageBoxText("第一行\r\n第二行", kExclamation, "Z/5 PAV 安装程序"),
            "[!] Z/5 PAV 安装程序\n第一行\n第二行\n");
  EXPECT_EQ(MessageBoxText("x", kCritical, ""), "[X]\nx\n");
  EXPECT_EQ(MessageBoxText("x", kOkOnly, "标题"), "标题\nx\n");
  EXPECT_EQ(MessageBoxText("x", kYesNo | kQuestion, "t"), "[?] t\nx\n");
  EXPECT_EQ(MessageBoxText("x", kInformation, "t"), "[i] t\nx\n");
}

}  // namespace
}  // namespace z5
