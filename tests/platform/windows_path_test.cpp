/*
 * Checks that ParseWindowsPath sorts each input into a kind and, for valid input, gives a
 * normalised text. Input holding characters that could lead out of its folder must come back
 * kInvalid with a problem text. The input is streamed into every failure message.
 */
#include "platform/windows_path.h"

#include <gtest/gtest.h>

namespace z5 {
namespace {

using Kind = WindowsPath::Kind;

struct Case {
  std::string input;
  Kind kind;
  std::string text;  // normalised text ("" for invalid paths)
};

// Normalising upper-cases only the drive letter and gives a bare drive its root. It drops empty
// and dot segments, trailing dots, blanks and separators, stops ".." at the root, and keeps
// non-ASCII names as they are.
TEST(WindowsPath, ParsesAndNormalises) {
  const std::vector<Case> cases = {
      {"C:\\Windows\\System32", Kind::kDriveAbsolute, "C:\\Windows\\System32"},
      {"c:\\windows\\", Kind::kDriveAbsolute, "C:\\windows"},
      {"C:", Kind::kDriveAbsolute, "C:\\"},
      {"C:\\a\\\\b\\.\\c", Kind::kDriveAbsolute, "C:\\a\\b\\c"},
      {"C:\\a\\..\\..\\..\\b", Kind::kDriveAbsolute, "C:\\b"},  // never above the root
      {"C:\\a.\\b  \\c", Kind::kDriveAbsolute, "C:\\a\\b\\c"},  // trailing dots and blanks go
      {"\\opt\\pkg", Kind::kRooted, "\\opt\\pkg"},
      {"FILES\\A.DLL", Kind::kRelative, "FILES\\A.DLL"},
      {"A.DLL", Kind::kRelative, "A.DLL"},
      {"/usr/share/z5", Kind::kHostAbsolute, "/usr/share/z5"},
      {"C:\\测试\\文件.txt", Kind::kDriveAbsolute, "C:\\测试\\文件.txt"},
  };
  for (const Case& c : cases) {
    WindowsPath p = ParseWindowsPath(c.input);
    EXPECT_EQ(p.kind, c.kind) << c.input;
    EXPECT_EQ(p.Text(), c.text) << c.input;
  }
}

// Each of these makes the path invalid: a forward slash, a colon after the drive, ?, <, >, a
// control byte or double quotes. A leading double backslash is parsed as a UNC path instead.
TEST(WindowsPath, RefusesNamesThatCouldLeaveTheirFolder) {
  for (const std::string& bad :
       std::vector<std::string>{"C:\\a/..\\..\\etc", "C:\\a\\b:c", "C:\\a\\b?", "C:\\a\\<b>",
                                std::string("C:\\a\\b\x01", 7), "C:\\a\\\"q\""}) {
    WindowsPath p = ParseWindowsPath(bad);
    EXPECT_EQ(p.kind, Kind::kInvalid) << bad;
    EXPECT_FALSE(p.problem.empty());
  }
  EXPECT_EQ(ParseWindowsPath("\\\\server\\share\\a").kind, Kind::kUnc);
}

}  // namespace
}  // namespace z5
