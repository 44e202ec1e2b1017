// The REGEDIT4 text of the registry hive: every data type written and read back, and malformed
// files refused at the line that is wrong.
#include "platform/registry_file.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace z5 {
namespace {

// Parses the text, fails the test with the problem's text if it is refused, and applies the
// entries onto the hive taken by value. Passing an earlier result as the hive lays a second file
// over the first one.
RegKey ParseAndApply(const std::string& text, const CodePage& ansi, RegKey hive = RegKey("HKLM")) {
  std::vector<RegFileEntry> entries;
  RegFileProblem problem;
  EXPECT_TRUE(ParseRegFile(text, ansi, entries, problem)) << problem.Text();
  ApplyRegFile(entries, hive);
  return hive;
}

// Concatenates the text the given number of times; Repeat("\\K", 3) gives three more levels of key
// path.
std::string Repeat(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Each int becomes one char by truncation, so only values from 0 to 255 mean the byte they spell.
std::string Raw(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// Writes a hive in code page 936, parses it back, and compares values, key names and the text of a
// second write, so nothing is lost or reordered in either direction.
TEST(RegistryFile, EveryDataTypeSurvivesWriteAndRead) {
  CodePage gbk(936);
  RegKey hive("HKEY_LOCAL_MACHINE");
  RegKey& key = hive.AddKey("SOFTWARE").AddKey("测试 Key");
  std::string longBinary;
  // The char cast wraps past 255, so the 100 bytes cover many values (i = 37 gives 259, stored as
  // 3), and the hex output runs over several lines.
  for (int i = 0; i < 100; ++i) longBinary.push_back(static_cast<char>(i * 7));
  const std::vector<RegValue> values = {
      TextValue("", regtype::kSz, "默认", gbk),
      TextValue("Quoted \"name\"", regtype::kSz, "say \"hi\" C:\\Dir\\", gbk),
      TextValue("Empty", regtype::kSz, "", gbk),
      TextValue("Expand", regtype::kExpandSz, "%SystemRoot%\\system32", gbk),
      {"Binary", regtype::kBinary, longBinary},
      DwordValue("Dword", 0xFFFFFFFE),
      {"BigEndian", regtype::kDwordBigEndian, Raw({0, 0, 1, 2})},
      {"Multi", regtype::kMultiSz, std::string("a\0\xD6\xD0\0\0", 6)},
      {"Qword", regtype::kQword, Raw({1, 2, 3, 4, 5, 6, 7, 8})},
      {"None", regtype::kNone, ""},
      {"NoClosingNul", regtype::kSz, "abc"},
      {"LineBreak", regtype::kSz, std::string("a\r\nb\0", 5)},
      {"InvalidGbk", regtype::kSz, std::string("\x81\x20\0", 3)},
      {"ShortDword", regtype::kDword, Raw({1, 2})},
      {"Type0x20000", 0x20000, Raw({9})},
  };
  // Values are set in vector order, and the comparison with the vector below requires that the
  // order is kept.
  for (const RegValue& v : values) key.SetValue(v);
  key.AddKey("Sub");

  std::string text = WriteRegFile(hive, kLocalMachineName, gbk);
  RegKey back = ParseAndApply(text, gbk);
  // The names differ from the written ones in ASCII case only, so the lookup of key names ignores
  // case.
  const RegKey* again = back.Find({"software", "测试 KEY"});
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Values(), values);
  // A key with no values still survives the round trip.
  EXPECT_NE(again->FindKey("sub"), nullptr);
  // Writing the parsed hive again gives byte-identical text.
  EXPECT_EQ(WriteRegFile(back, kLocalMachineName, gbk), text);

  // The written text is in code page 936; converting it to UTF-8 lets the expected lines be plain
  // UTF-8 literals.
  std::string utf8 = gbk.ToUtf8(text).Text;
  for (const char* line :
       {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\测试 Key]\r\n@=\"默认\"\r\n",
        "\"Quoted \\\"name\\\"\"=\"say \\\"hi\\\" C:\\\\Dir\\\\\"\r\n", "\"Empty\"=\"\"\r\n",
        "\"Dword\"=dword:fffffffe\r\n", "\"BigEndian\"=hex(5):00,00,01,02\r\n",
        "\"NoClosingNul\"=hex(1):61,62,63\r\n", "\"None\"=hex(0):\r\n",
        "\"ShortDword\"=hex(4):01,02\r\n", "\"Type0x20000\"=hex(20000):09\r\n"})
    EXPECT_NE(utf8.find(line), std::string::npos) << line;
  // Long hex data goes on over lines of at most 80 characters, as regedit writes it.
  EXPECT_NE(utf8.find(",\\\r\n  "), std::string::npos);
  // Split on '\n' leaves the '\r' on each line, so the limit counts it, in UTF-8 bytes.
  for (const std::string& line : Split(utf8, '\n')) EXPECT_LE(line.size(), 80u) << line;
}

// A leading UTF-8 byte-order mark, a comment before the header, bare LF endings, spaces around
// "=", upper-case HEX and DWORD, and a continued hex list with indentation are all accepted.
TEST(RegistryFile, ReadsWhatAdministratorsWrite) {
  CodePage utf8(65001);
  RegKey hive = ParseAndApply(
      "\xEF\xBB\xBF; a comment before the header\n"
      "REGEDIT4\n\n"
      "[HKLM\\Software\\App]\n"
      "\"Name\" = \"value\"\n"
      "  \"Data\"=HEX:01, 02,\\\n"
      "    03\n"
      "\"Num\"=DWORD:2A\n",
      utf8);
  const RegKey* app = hive.Find({"SOFTWARE", "APP"});
  ASSERT_NE(app, nullptr);
  ASSERT_EQ(app->Values().size(), 3u);
  // String data is stored with its closing NUL: "value" becomes 6 bytes.
  EXPECT_EQ(app->FindValue("name")->Data, std::string("value\0", 6));
  EXPECT_EQ(app->FindValue("data")->Data, Raw({1, 2, 3}));
  // dword data is hex, so 2A is 42, kept as four little-endian bytes.
  EXPECT_EQ(app->FindValue("num")->Data, Raw({42, 0, 0, 0}));
}

// The second file is applied over the first file's hive. In order: KEEP replaces Keep in place,
// gone removes Gone, New is appended, LAST replaces Last, keep removes Keep, and GONE is appended
// anew. That leaves Last=5, New=6 and GONE=7.
TEST(RegistryFile, DeletionsAndNamesWithoutRegardToCase) {
  CodePage ansi(936);
  RegKey hive = ParseAndApply(
      "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"Gone\"=\"1\"\r\n\"Keep\"=\"1\"\r\n"
      "\"Last\"=\"1\"\r\n[HKEY_LOCAL_MACHINE\\A\\B\\C]\r\n",
      ansi);
  // The values after a deleted one are still found by name, and keep their order.
  hive = ParseAndApply(
      "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\a]\r\n\"KEEP\"=\"2\"\r\n\"gone\"=-\r\n\"last\"=\"3\"\r\n"
      "\"New\"=\"4\"\r\n\"LAST\"=\"5\"\r\n\"keep\"=-\r\n\"new\"=\"6\"\r\n\"GONE\"=\"7\"\r\n"
      "[-HKEY_LOCAL_MACHINE\\a\\b]\r\n[-HKEY_LOCAL_MACHINE\\Missing\\Key]\r\n",
      ansi, hive);
  const RegKey* a = hive.Find({"A"});
  ASSERT_NE(a, nullptr);
  // The key keeps the name "A" from the first file, although the second file spells it "a".
  EXPECT_EQ(a->Name(), "A");
  ASSERT_EQ(a->Values().size(), 3u);
  EXPECT_EQ(a->Values()[0].Name, "Last");  // the name keeps the case it was created with
  EXPECT_EQ(a->Values()[0].Data, std::string("5\0", 2));
  EXPECT_EQ(a->Values()[1].Name, "New");
  EXPECT_EQ(a->Values()[1].Data, std::string("6\0", 2));
  EXPECT_EQ(a->Values()[2].Name, "GONE");  // made again: at the end, as spelled then
  EXPECT_EQ(a->FindValue("NEW"), &a->Values()[1]);
  EXPECT_EQ(a->FindValue("gone"), &a->Values()[2]);
  EXPECT_EQ(a->FindValue("Keep"), nullptr);
  // Deleting a\b removed B together with its child C; deleting a key that does not exist was not
  // an error.
  EXPECT_EQ(a->SubKeyCount(), 0u);
}

// Each case gives a file, the line the problem must be reported on (0 for the file as a whole),
// and a text the reason must contain.
TEST(RegistryFile, RefusesAMalformedFileAtTheLineThatIsWrong) {
  const struct {
    std::string text;
    size_t line;
    const char* reason;
  } cases[] = {
      {"", 0, "empty"},
      {"REGEDIT5\r\n", 1, "REGEDIT4"},
      {"\xFF\xFE"
       "R",
       0, "no valid UTF-16 text"},
      {"REGEDIT4\r\n\"a\"=\"b\"\r\n", 2, "before the first [key]"},
      {"REGEDIT4\r\n[HKEY_CURRENT_USER\\X]\r\n", 2, "only HKEY_LOCAL_MACHINE"},
      {"REGEDIT4\r\n[SOFTWARE\\X]\r\n", 2, "does not begin with HKEY_LOCAL_MACHINE"},
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\X\r\n", 2, "must end with"},
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\\\X]\r\n", 2, "empty key name"},
      {"REGEDIT4\r\n[-HKEY_LOCAL_MACHINE]\r\n", 2, "cannot be deleted"},
      // Deeper than the platform's registry goes (the export would name each key's whole path).
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE" + Repeat("\\K", 513) + "]\r\n", 2, "more than 512 levels"},
      {"REGEDIT4\r\n[-HKEY_LOCAL_MACHINE\\X]\r\n\"a\"=\"b\"\r\n", 3, "being deleted"},
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\X]\r\n\r\n\"a\"=dword:123456789\r\n", 4, "dword:"},
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\X]\r\n\"a\"=hex:01,zz\r\n", 3, "\"zz\""},
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\X]\r\n\"a\"=hex:01,,02\r\n", 3, "not a byte"},
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\X]\r\n\"a\"=hex(zz):01\r\n", 3, "type number"},
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\X]\r\n\"a\"=\"open\r\n", 3, "closing quote"},
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\X]\r\n\"a\"=\"x\"y\r\n", 3, "closing quote"},
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\X]\r\n\"a\"=hex:01,\\\r\n", 3, "nothing follows"},
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\X]\r\n\"a\"=text\r\n", 3, "unknown value data"},
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\X]\r\n\"a\"\r\n", 3, "followed by \"=\""},
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\X]\r\nname=\"x\"\r\n", 3, "expected a [key] line"},
      {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\X]\r\n\"a\"=\"\x81\x20\"\r\n", 3, "code page 936"},
  };
  // The last case's quoted bytes cannot be read in this code page, so its reason must name code
  // page 936.
  CodePage gbk(936);
  for (const auto& c : cases) {
    std::vector<RegFileEntry> entries;
    RegFileProblem problem;
    EXPECT_FALSE(ParseRegFile(c.text, gbk, entries, problem)) << c.text;
    EXPECT_EQ(problem.line, c.line) << c.text << " -> " << problem.Text();
    EXPECT_NE(problem.reason.find(c.reason), std::string::npos) << problem.Text();
  }
  // The deepest key the platform holds still imports.
  RegKey deepest =
      ParseAndApply("REGEDIT4\r\n[HKEY_LOCAL_MACHINE" + Repeat("\\K", 512) + "]\r\n", gbk);
  // Here the key path is 512 levels of K, one fewer than the refused case, and Find reaches the
  // key at the bottom.
  EXPECT_NE(deepest.Find(std::vector<std::string>(512, "K")), nullptr);
}

}  // namespace
}  // namespace z5
