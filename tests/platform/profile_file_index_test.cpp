// A large file read through the places of its sections answers every read exactly as the file
// parsed whole, whatever the pieces it is read in; and the store reads a changed file again.
#include "platform/profile_file_index.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile_store.h"
#include "support/temp_dir.h"

namespace z5 {
namespace {

const CodePage& Gbk() {
  static const CodePage cp(936);
  return cp;
}

// The keys of a section's lines ("key=value" or a line without "="), and case variants.
std::vector<std::string> KeysOf(const std::vector<std::string>& lines) {
  std::vector<std::string> keys{"missing", ""};
  for (const std::string& line : lines) {
    std::string key = line.substr(0, line.find('='));
    keys.push_back(key);
    for (char& c : key) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    keys.push_back(" " + key + "\t");
  }
  return keys;
}

TEST(ProfileFileIndex, AnswersAsTheWholeFileInPiecesOfEverySize) {
  std::string large = "[Files]\r\n";
  for (int i = 1; i <= 60; ++i)
    large += "File " + std::to_string(i) + "=ENTRY" + std::to_string(i) + "\r\n";
  large += "file 7=duplicate\r\n; File 61=in a comment\r\nno equals here\r\n";
  const std::string files[] = {
      // The part before the first header, duplicate sections and keys, quotes, blanks, "[]".
      "; head\r\nk0=v0\r\n\r\n[A]\r\na=1\r\nA=dup\r\n\r\n[b]\r\n x = \"q\" \r\n[a]\r\na=second\r\n"
      "[]\r\ne=empty name\r\n" +
          large + "[Last]\r\nz=no line end",
      // Line ends of every kind, a CR LF that a piece may cut between.
      "[S]\rk=v\r[T]\nk=w\n[U]\r\nk=x\r\n\r\n[V]\r\r\nk=y\n",
      // GBK names ("]" as a second byte), a line longer than any piece, a large unnamed part.
      large.substr(9) + "[\xD6\xD0\x5D]\r\n\xC4\xFA=\xBA\xC3\r\nlong=" + std::string(3000, 'x') +
          "\r\n[B]\r\nk=1\r\n",
      // UTF-8 after a byte-order mark.
      "\xEF\xBB\xBF[\xE8\x8A\x82]\r\n\xE9\x94\xAE=\xE5\x80\xBC\r\n" + large,
      // No header at all, and no line end at the end.
      "a=1\nb=2",
  };
  test::TempDir dir;
  const std::string path = dir / "list.lst";
  for (const std::string& bytes : files) {
    test::WriteText(path, bytes);
    ProfileFile whole(bytes, Gbk());
    auto utf8 = [&](std::string_view text) { return whole.Text().ToUtf8(text).Text; };
    std::vector<std::string> names{"", "missing", "files", "FILES "};
    for (std::string_view name : whole.SectionNames()) names.push_back(utf8(name));
    for (size_t piece : {16, 50, 700, 1 << 20}) {
      SCOPED_TRACE(bytes.substr(0, 20) + " in pieces of " + std::to_string(piece));
      std::unique_ptr<ProfileFileIndex> index;
      ASSERT_TRUE(ProfileFileIndex::Build(path, Gbk(), bytes.size(), index, piece));
      ASSERT_FALSE(index->HoldsNul());
      std::vector<std::string> listed, expectedNames;
      ASSERT_TRUE(index->SectionNames(listed));
      for (std::string_view name : whole.SectionNames()) expectedNames.emplace_back(name);
      EXPECT_EQ(listed, expectedNames);
      for (const std::string& section : names) {
        std::optional<std::vector<std::string>> lines;
        ASSERT_TRUE(index->SectionLines(section, lines));
        ASSERT_EQ(lines, whole.SectionLines(section)) << section;
        for (const std::string& key : KeysOf(lines.value_or(std::vector<std::string>{}))) {
          std::optional<std::string_view> value;
          ASSERT_TRUE(index->Value(section, utf8(key), value));
          EXPECT_EQ(value, whole.Value(section, utf8(key))) << section << " / " << key;
        }
      }
    }
  }
  // A NUL byte anywhere: not a profile file.
  test::WriteText(path, large + std::string("x=\0", 3) + "\r\n");
  std::unique_ptr<ProfileFileIndex> index;
  ASSERT_TRUE(ProfileFileIndex::Build(path, Gbk(), large.size() + 5, index, 64));
  EXPECT_TRUE(index->HoldsNul());
}

TEST(ProfileFileIndex, TheStoreReadsALargeFileAgainWhenItChangesAndWritesItWhole) {
  test::TempDir dir;
  const std::string path = dir / "list.lst";
  ProfileStore::Options options;
  options.indexAbove = 100;
  options.indexPiece = 64;
  ProfileStore store(options);
  auto get = [&](const std::string& section, const std::string& key) {
    return store.GetString(path, Gbk(), section, key, "-", 255).text;
  };
  std::string list = "[Common]\r\nVersion=1\r\n[Files]\r\n";
  for (int i = 1; i <= 30; ++i)
    list += "File " + std::to_string(i) + "=E" + std::to_string(i) + "\r\n";
  test::WriteText(path, list);
  EXPECT_EQ(get("Files", "File 30"), "E30");
  EXPECT_EQ(get("Common", "Version"), "1");
  // Another file renamed over it, its sections elsewhere.
  test::WriteText(dir / "new.lst", "[Files]\r\nFile 30=moved\r\n" +
                                       list.substr(list.find("File 1=")) +
                                       "[Common]\r\nVersion=2\r\n");
  std::filesystem::rename(dir / "new.lst", path);
  EXPECT_EQ(get("Files", "File 30"), "moved");
  EXPECT_EQ(get("Common", "Version"), "2");
  // A change parses it whole and keeps every other line.
  ASSERT_TRUE(store.WriteString(path, Gbk(), "Common", "Version", "3"));
  EXPECT_EQ(get("Common", "Version"), "3");
  EXPECT_EQ(get("Files", "File 1"), "E1");
  EXPECT_EQ(test::ReadText(path).find("[Files]\r\nFile 30=moved\r\nFile 1=E1\r\n"), 0u);
  std::filesystem::remove(path);
  EXPECT_EQ(get("Files", "File 1"), "-");
}

}  // namespace
}  // namespace z5
