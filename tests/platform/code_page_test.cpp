/*
 * Runs the shared conversion tables through CodePage in both directions as parameterized tests,
 * one named instance per row, then checks character lengths within GBK text and the refusal of
 * unknown code pages.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include "code_page_cases.h"

namespace z5 {
namespace {

// "中文" in GBK.
const std::string kGbk = "\xD6\xD0\xCE\xC4";

class ToUtf8 : public ::testing::TestWithParam<test::CodePageCase> {};
class FromUtf8 : public ::testing::TestWithParam<test::CodePageCase> {};

TEST_P(ToUtf8, ConvertsAndCountsReplacements) {
  const test::CodePageCase& c = GetParam();
  Converted out = CodePage(c.codePage).ToUtf8(c.ansi);
  EXPECT_EQ(out.Text, c.utf8);
  EXPECT_EQ(out.Replaced, c.replaced);
}

TEST_P(FromUtf8, ConvertsAndCountsReplacements) {
  const test::CodePageCase& c = GetParam();
  Converted out = CodePage(c.codePage).FromUtf8(c.utf8);
  EXPECT_EQ(out.Text, c.ansi);
  EXPECT_EQ(out.Replaced, c.replaced);
}

// gtest accepts only letters, digits and underscores in instance names, and each must be unique
// within a suite, so every row's name must meet that.
auto CaseName = [](const ::testing::TestParamInfo<test::CodePageCase>& info) {
  return std::string(info.param.name);
};
INSTANTIATE_TEST_SUITE_P(CodePage, ToUtf8, ::testing::ValuesIn(test::kToUtf8Cases), CaseName);
INSTANTIATE_TEST_SUITE_P(CodePage, FromUtf8, ::testing::ValuesIn(test::kFromUtf8Cases), CaseName);

// In "a" plus two GBK characters, offsets 1 and 3 start the two-byte characters; 0x80 alone is one
// byte, since GBK maps it to the euro sign.
TEST(CodePage, CharLengthFindsWholeCharacters) {
  CodePage gbk(936);
  std::string text = "a" + kGbk;
  EXPECT_EQ(gbk.CharLength(text, 0), 1u);
  EXPECT_EQ(gbk.CharLength(text, 1), 2u);
  EXPECT_EQ(gbk.CharLength(text, 3), 2u);
  EXPECT_EQ(gbk.CharLength("\x80", 0), 1u);
}

// The constructor throws on an unknown page, so callers use IsKnown to check first.
TEST(CodePage, UnknownCodePageIsRefused) {
  EXPECT_FALSE(CodePage::IsKnown(123456));
  EXPECT_THROW(CodePage(123456), std::invalid_argument);
  EXPECT_TRUE(CodePage::IsKnown(950));
}

}  // namespace
}  // namespace z5
