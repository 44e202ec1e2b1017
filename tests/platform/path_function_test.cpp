/*
 * Tests the path helpers on backslash-separated Windows paths, covering empty input, a lone
 * backslash and names in Chinese characters. Forward slashes count as ordinary characters
 * throughout.
 */
#include "platform/path_function.h"

#include <gtest/gtest.h>

namespace z5 {
namespace {

struct Case {
  std::string input, expected;
};

TEST(PathFunction, AddAndRemoveBackslash) {
  for (const Case& c : std::vector<Case>{{"", ""},
                                         {"C:\\Pkg", "C:\\Pkg\\"},
                                         {"C:\\Pkg\\", "C:\\Pkg\\"},
                                         {"\\", "\\"},
                                         {"a/b", "a/b\\"}})
    EXPECT_EQ(AddBackslash(c.input), c.expected) << c.input;
  // RemoveBackslash drops only one trailing backslash, so a doubled one leaves one behind and a
  // lone backslash becomes empty.
  for (const Case& c : std::vector<Case>{{"", ""},
                                         {"C:\\Pkg\\", "C:\\Pkg"},
                                         {"C:\\Pkg", "C:\\Pkg"},
                                         {"C:\\Pkg\\\\", "C:\\Pkg\\"},
                                         {"\\", ""}})
    EXPECT_EQ(RemoveBackslash(c.input), c.expected) << c.input;
}

TEST(PathFunction, JoinPath) {
  EXPECT_EQ(JoinPath("C:\\Pkg", "Z5PAVINSTALL.LST"), "C:\\Pkg\\Z5PAVINSTALL.LST");
  EXPECT_EQ(JoinPath("C:\\Pkg\\", "Z5PAVINSTALL.LST"), "C:\\Pkg\\Z5PAVINSTALL.LST");
  EXPECT_EQ(JoinPath("", "Z5PAVINSTALL.LST"), "Z5PAVINSTALL.LST");
  // JoinPath adds a backslash only when the folder lacks one and does not look at the name, so a
  // leading backslash in the name stays doubled; an empty folder gives the name alone.
  EXPECT_EQ(JoinPath("C:\\Pkg", "\\a.dll"), "C:\\Pkg\\\\a.dll");  // the name is not examined
}

TEST(PathFunction, GetFileNameUsesOnlyBackslash) {
  for (const Case& c : std::vector<Case>{{"C:\\Pkg\\a.dll", "a.dll"},
                                         {"a.dll", "a.dll"},
                                         {"C:\\Pkg\\", ""},
                                         {"", ""},
                                         {"C:/Pkg/a.dll", "C:/Pkg/a.dll"},
                                         {"C:\\目录\\文件.dll", "文件.dll"}})
    EXPECT_EQ(GetFileName(c.input), c.expected) << c.input;
}

TEST(PathFunction, TrimNull) {
  // TrimNull cuts at the first NUL, so a string that starts with one becomes empty.
  EXPECT_EQ(TrimNull(std::string("abc\0def", 7)), "abc");
  EXPECT_EQ(TrimNull(std::string("\0abc", 4)), "");
  EXPECT_EQ(TrimNull("abc"), "abc");
}

}  // namespace
}  // namespace z5
