// The shared object library: variant, keyed collection, ordered list, formatting object.
#include <gtest/gtest.h>

#include "platform/collection.h"
#include "platform/error.h"
#include "platform/formatter.h"
#include "platform/text_list.h"
#include "support/temp_dir.h"

namespace z5 {
namespace {

// Conversions of the variant type: text for booleans, numbers, empty values and dates, text read
// as numbers, and the errors thrown when a value does not convert.
TEST(Variant, ConvertsWithTheRuntimeRules) {
  EXPECT_EQ(Variant(true).ToText(), "True");
  EXPECT_EQ(Variant(int32_t{-1}).ToText(), "-1");
  EXPECT_EQ(Variant(2.5).ToText(), "2.5");
  EXPECT_EQ(Variant().ToText(), "");
  EXPECT_EQ(Variant(DateTime{2026, 12, 12, 14, 5, 9}).ToText(), "2026-12-12 14:05:09");
  // Surrounding spaces are ignored when text is read as a number.
  EXPECT_EQ(Variant(" 42 ").ToLong(), 42);
  EXPECT_EQ(Variant(2.5).ToLong(), 2);  // half to even
  EXPECT_EQ(Variant(3.5).ToLong(), 4);
  EXPECT_TRUE(Variant("true").ToBool());
  try {
    Variant("abc").ToLong();
    FAIL();
  } catch (const Z5Error& e) {
    // Text that is not a number throws a Z5Error numbered 13.
    EXPECT_EQ(e.Number(), 13);
  }
  // 70000 does not fit ToInteger's range, so the conversion throws.
  EXPECT_THROW(Variant(70000.0).ToInteger(), Z5Error);
  EXPECT_THROW(Variant("x").ToObject(), Z5Error);
}

// Keys keep their first insertion order; setting an existing key replaces the value without moving
// it, so PackName stays first.
TEST(Collection, SetGetReplaceAndObjects) {
  Collection c;
  c.Set("PackName", "Demo");
  c.Set("Version", "QRA_1");
  c.Set("PackName", "Other");  // replaced in place
  EXPECT_EQ(c.Count(), 2);
  EXPECT_EQ(c.Entries()[0].first, "PackName");
  EXPECT_EQ(c.Get("PackName").ToText(), "Other");
  EXPECT_TRUE(c.Get("packname").IsEmpty());  // keys compare exactly
  auto inner = std::make_shared<Collection>();
  c.SetObject("VXLogin", inner);
  EXPECT_EQ(c.GetObject("VXLogin"), inner);
  auto fallback = std::make_shared<TextList>();
  // GetObject returns the fallback both for a key holding a plain value and for a missing key.
  EXPECT_EQ(c.GetObject("PackName", fallback), fallback);  // holds no object
  EXPECT_EQ(c.GetObject("missing", fallback), fallback);
}

// Loading merges into the existing entries. Count's 9 is replaced by 3 and keeps its first place.
// Whole numbers held as int32_t when they fit, others as double; null becomes a null variant, a
// string array a TextArray, and a nested object a Collection.
TEST(Collection, LoadsJsonFiles) {
  test::TempDir dir;
  test::WriteText(dir / "meta.json",
                  R"({"ClassID": "C001", "Count": 3, "Big": 5000000000, "Ratio": 0.5,
                      "Active": true, "Nothing": null, "Names": ["a", "中"],
                      "Inner": {"x": 1}})");
  Collection c;
  c.Set("Count", int32_t{9});
  ASSERT_TRUE(c.LoadFromHostFile(dir / "meta.json"));
  EXPECT_EQ(c.Get("ClassID").ToText(), "C001");
  EXPECT_TRUE(c.Get("Count").Holds<int32_t>());
  EXPECT_EQ(c.Get("Count").ToLong(), 3);
  EXPECT_TRUE(c.Get("Big").Holds<double>());
  EXPECT_TRUE(c.Get("Active").ToBool());
  EXPECT_TRUE(c.Get("Nothing").IsNull());
  EXPECT_EQ(c.Get("Names").Get<TextArray>(), (TextArray{"a", "中"}));
  auto inner = std::dynamic_pointer_cast<Collection>(c.GetObject("Inner"));
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->Get("x").ToLong(), 1);
  // New keys follow in the order of the file, after the keys that were there.
  std::vector<std::string> keys;
  for (const auto& [key, value] : c.Entries()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Count", "ClassID", "Big", "Ratio", "Active", "Nothing",
                                            "Names", "Inner"}));
}

// The cases are an unfinished object, a top-level array, an object whose value is an array of
// numbers, and empty text. Each fails with a reason and leaves the one existing key untouched.
TEST(Collection, BadJsonChangesNothingAndSaysWhy) {
  Collection c;
  c.Set("keep", "me");
  for (const char* bad : {"{\"a\": ", "[1,2]", "{\"a\": [1, 2]}", ""}) {
    Status s = c.LoadFromJson(bad);
    EXPECT_FALSE(s) << bad;
    EXPECT_FALSE(s.Text.empty());
  }
  EXPECT_EQ(c.Count(), 1);
  EXPECT_FALSE(c.LoadFromHostFile("/nonexistent/测试.json"));
}

// Item counts from 1, so both 0 and Count() + 1 throw.
TEST(TextList, AppendsAndReadsFromOne) {
  TextList list;
  list.Append("A");
  list.Append("B");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(1).ToText(), "A");
  EXPECT_EQ(list.Item(2).ToText(), "B");
  EXPECT_THROW(list.Item(0), Z5Error);
  EXPECT_THROW(list.Item(3), Z5Error);
}

// Lines of every size keep their text across the list's blocks: empty ones, ones that just fill
// or overflow a block, and one longer than any block.
TEST(TextList, KeepsLinesAcrossBlocks) {
  // Sizes around 1024 and 65536 bytes, empty lines and one of 70000, 40 copies each. The fill
  // letter follows the line's index modulo 26, so neighbouring lines differ.
  TextList list;
  std::vector<std::string> expected;
  for (size_t size : {size_t{0}, size_t{1000}, size_t{24}, size_t{1023}, size_t{70000}, size_t{5},
                      size_t{65536}, size_t{0}, size_t{3}}) {
    for (int copy = 0; copy < 40; ++copy) {
      expected.push_back(std::string(size, static_cast<char>('a' + expected.size() % 26)));
      list.Append(expected.back());
    }
  }
  ASSERT_EQ(list.Count(), static_cast<int32_t>(expected.size()));
  EXPECT_EQ(list.Items(), expected);
  EXPECT_EQ(list.Item(list.Count()).ToText(), expected.back());
  // Line counts from 0, unlike Item: Line(41) is expected[41].
  EXPECT_EQ(list.Line(41), expected[41]);
}

// %n takes the n-th argument counting from 1. A number with no argument (%0, %3, %10) and a lone %
// stay as written, and every digit after % belongs to the number, so %10 is not %1 followed by 0.
TEST(Formatter, FillsNumberedPlaceholders) {
  Formatter f;
  std::string out;
  struct Case {
    std::string templ, expected;
  };
  const std::vector<Variant> args = {"a.dll", int32_t{3}};
  for (const Case& c : std::vector<Case>{
           {"拷贝文件 %1 时出现错误:%2", "拷贝文件 a.dll 时出现错误:3"},
           {"%2%1%2", "3a.dll3"},
           {"%3 and %0 stay", "%3 and %0 stay"},
           {"100% done %", "100% done %"},
           {"%10", "%10"},  // all digits name the argument
       }) {
    // Placeholders left in place do not make FormatString fail.
    ASSERT_TRUE(f.FormatString(c.templ, args, out));
    EXPECT_EQ(out, c.expected) << c.templ;
  }
}

}  // namespace
}  // namespace z5
