#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace z5 {
namespace {

// "中文" in GBK.
const std::string kGbk = "\xD6\xD0\xCE\xC4";

TEST(CodePage, RoundTripsGbk) {
  CodePage gbk(936);
  Converted utf8 = gbk.ToUtf8(kGbk + "abc");
  EXPECT_EQ(utf8.Text, "中文abc");
  EXPECT_EQ(utf8.Replaced, 0u);
  Converted back = gbk.FromUtf8("中文abc");
  EXPECT_EQ(back.Text, kGbk + "abc");
  EXPECT_EQ(back.Replaced, 0u);
}

TEST(CodePage, InvalidBytesBecomeReplacementCharactersAndAreCounted) {
  CodePage gbk(936);
  // 0xFF starts no character, 0x81 before a blank has no trail byte, and a lead byte cut at the
  // end is replaced too; the bytes after a bad one still convert.
  Converted c = gbk.ToUtf8(
      "a\xFF"
      "b\x81 c" +
      kGbk.substr(0, 1));
  EXPECT_EQ(c.Text,
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD c\xEF\xBF\xBD");
  EXPECT_EQ(c.Replaced, 3u);
}

TEST(CodePage, UnrepresentableCharactersBecomeQuestionMarks) {
  CodePage gbk(936);
  Converted c = gbk.FromUtf8(
      "a\xF0\x9F\x98\x80"
      "b\xC3"
      "c");  // an emoji, then a cut sequence
  EXPECT_EQ(c.Text, "a?b?c");
  EXPECT_EQ(c.Replaced, 2u);
}

TEST(CodePage, Utf8CodePageValidates) {
  CodePage utf8(65001);
  EXPECT_TRUE(utf8.IsUtf8());
  EXPECT_EQ(utf8.ToUtf8("中\xFF").Text, "中\xEF\xBF\xBD");
  EXPECT_EQ(utf8.FromUtf8("中\xFF").Text, "中?");
}

TEST(CodePage, CharLengthFindsWholeCharacters) {
  CodePage gbk(936);
  std::string text = "a" + kGbk;
  EXPECT_EQ(gbk.CharLength(text, 0), 1u);
  EXPECT_EQ(gbk.CharLength(text, 1), 2u);
  EXPECT_EQ(gbk.CharLength(text, 3), 2u);
  EXPECT_EQ(gbk.CharLength("\x80", 0), 1u);
}

TEST(CodePage, UnknownCodePageIsRefused) {
  EXPECT_FALSE(CodePage::IsKnown(123456));
  EXPECT_THROW(CodePage(123456), std::invalid_argument);
  EXPECT_TRUE(CodePage::IsKnown(950));
}

}  // namespace
}  // namespace z5
