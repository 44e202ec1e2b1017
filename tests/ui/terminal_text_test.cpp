#include "ui/terminal_text.h"

#include <gtest/gtest.h>

namespace z5 {
namespace {

TEST(TerminalText, WideCharactersTakeTwoColumns) {
  EXPECT_EQ(DisplayWidth(""), 0);
  EXPECT_EQ(DisplayWidth("abc"), 3);
  EXPECT_EQ(DisplayWidth("正在安装 A.DLL "), 4 * 2 + 7);
  EXPECT_EQ(DisplayWidth("Ａ１"), 4);       // full-width forms
  EXPECT_EQ(DisplayWidth("e\xCC\x81"), 1);  // e with a combining accent
  EXPECT_EQ(DisplayWidth("\xFF"
                         "a"),
            2);  // an invalid byte counts as one
}

TEST(TerminalText, FitCutsBetweenCharacters) {
  EXPECT_EQ(FitToColumns("正在安装", 5), "正在");  // never half a wide character
  EXPECT_EQ(FitToColumns("正在安装", 8), "正在安装");
  EXPECT_EQ(FitToColumns("ab正", 3), "ab");
  EXPECT_EQ(FitToColumns("abc", 0), "");
  EXPECT_EQ(FitToColumns("abc", -1), "");
}

TEST(TerminalText, StatusLineStaysOneLine) {
  EXPECT_EQ(StatusLineText("正在准备安装...", 0, 0), "正在准备安装...");
  EXPECT_EQ(StatusLineText("正在安装 A.DLL ", 2, 5), "[2/5] 正在安装 A.DLL ");
  EXPECT_EQ(StatusLineText("a\r\nb\tc", 0, 0), "a  b c");
}

}  // namespace
}  // namespace z5
