// Lines kept in a temporary file read back as they were appended: in any order, while more are
// appended, and whatever their length.
#include "platform/spooled_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace z5 {
namespace {

TEST(SpooledLines, ReadsBackEveryLineInAnyOrderWhileLinesAreAppended) {
  std::vector<std::string> lines;
  for (int i = 0; i < 1000; ++i) lines.push_back("安装文件: F" + std::to_string(i) + ".DAT");
  lines[10] = "";
  lines[64] = std::string(200000, 'x');  // longer than a block of the file and its write buffer
  lines[65] = std::string("a\r\nb\0c", 6);
  lines[127] = std::string(130, 'y');  // a length of two bytes
  for (size_t inMemory : {size_t{0}, size_t{300}, SpooledLines::kInMemory}) {
    SCOPED_TRACE(inMemory);
    SpooledLines list(inMemory);
    for (size_t i = 0; i < lines.size(); ++i) {
      list.Append(lines[i]);
      // The line just appended and one of the block before it, read between appends.
      ASSERT_EQ(list.Line(i), lines[i]) << i;
      if (i >= 70) {
        ASSERT_EQ(list.Line(i - 70), lines[i - 70]) << i;
      }
    }
    EXPECT_EQ(list.Spooled(), inMemory < SpooledLines::kInMemory);
    EXPECT_EQ(list.Count(), static_cast<int32_t>(lines.size()));
    for (size_t i = lines.size(); i-- > 0;) ASSERT_EQ(list.Line(i), lines[i]) << i;
    EXPECT_EQ(list.Items(), lines);
  }
}

}  // namespace
}  // namespace z5
