/*
 * Tests the text helpers: ASCII-only case mapping and trimming that leave multi-byte text alone,
 * comparison and search that ignore case, replacing and splitting, and UTF-8 validation that
 * refuses truncated, surrogate and overlong sequences.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace z5 {
namespace {

TEST(Text, CaseAndTrimmingLeaveMultiByteTextAlone) {
  EXPECT_EQ(UCase("abc中文xyz"), "ABC中文XYZ");
  EXPECT_EQ(LCase("ABC"), "abc");
  EXPECT_EQ(Trim("  a b \t "), "a b \t");  // spaces only
  EXPECT_EQ(TrimBlanks(" \ta b\t "), "a b");
  EXPECT_TRUE(EqualsNoCase("Language", "LANGUAGE"));
  // The result is the offset of the first match: the "Language=" starting at offset 1.
  EXPECT_EQ(FindNoCase("xLanguage=EN;Language=CHS", "language="), 1u);
  EXPECT_EQ(ReplaceAll("%APP%\\X\\%APP%", "%APP%", "C:"), "C:\\X\\C:");
  // Two adjacent separators give an empty field between them.
  EXPECT_EQ(Split("a;;b", ';'), (std::vector<std::string>{"a", "", "b"}));
}

TEST(Text, Utf8Validation) {
  EXPECT_TRUE(IsValidUtf8("中文 abc"));
  EXPECT_FALSE(IsValidUtf8("\xC3"));
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // an overlong form
}

}  // namespace
}  // namespace z5
