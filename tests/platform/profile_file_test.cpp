// The reading and writing rules of profile files, on the parsed model (no disk).
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace z5 {
namespace {

// Built on first use and shared by every test in the file. Code page 936 is GBK, the encoding that
// the byte strings below are written in.
const CodePage& Gbk() {
  static const CodePage cp(936);
  return cp;
}

// Parses the bytes whole and converts the found value to UTF-8, so cases can state expectations as
// UTF-8 literals. A missing key gives nullopt, which keeps "absent" apart from the empty string
// that the "empty value" case expects.
std::optional<std::string> Read(const std::string& file, const std::string& section,
                                const std::string& key) {
  ProfileFile f(file, Gbk());
  auto v = f.Value(section, key);
  if (!v) return std::nullopt;
  return f.Text().ToUtf8(*v).Text;
}

// One row of the read table: the file bytes, the names to look up, and the value expected back.
// Nullopt means no value is found at all.
struct ReadCase {
  const char* name;
  std::string file;
  std::string section, key;
  std::optional<std::string> expected;
};

// Each case parses its own file, so no case sees another's state.
TEST(ProfileFileRead, FollowsThePlatformRules) {
  const std::string sample = "[Sect]\nKey=Value\n";
  const ReadCase cases[] = {
      {"names without regard to case", sample, "SECT", "KEY", "Value"},
      {"names without regard to case 2", sample, "sect", "kEy", "Value"},
      {"blanks around key and value", "[S]\n  SpacedKey \t=   spaced value  \t\n", "S", "SpacedKey",
       "spaced value"},
      {"queried names trimmed", sample, "  Sect\t", " Key ", "Value"},
      {"blanks in a header", "[  Spaced Section  ]\nk=1\n", "Spaced Section", "k", "1"},
      {"indented header", " [ E ] \nk=2\n", "E", "k", "2"},
      {"junk after a header", "[Trail] ; junk\nk=3\n[D]junk\nk=4\n", "D", "k", "4"},
      {"double quotes removed", "[S]\nk=\"quoted value\"\n", "S", "k", "quoted value"},
      {"single quotes removed", "[S]\nk='single'\n", "S", "k", "single"},
      {"unpaired quote kept", "[S]\nk=\"abc\n", "S", "k", "\"abc"},
      {"quote only at the end kept", "[S]\nk=abc\"\n", "S", "k", "abc\""},
      {"quotes not enclosing kept", "[S]\nk=\"abc\"def\n", "S", "k", "\"abc\"def"},
      {"outer blanks first, inner kept", "[S]\nk=  \"  inner  \"  \n", "S", "k", "  inner  "},
      {"a comment key is still found", "[S]\n;comment=1\n", "S", ";comment", "1"},
      {"hash and slash keys are keys", "[S]\n#hash=2\n//slash=4\n", "S", "//slash", "4"},
      {"no comments after a value", "[S]\ninline=v ; x\n", "S", "inline", "v ; x"},
      {"a line without = is no key", "[S]\nnoequals\n", "S", "noequals", std::nullopt},
      {"keys after a broken header stay", "[A]\n[Broken\nk=5\n", "A", "k", "5"},
      {"keys before any header", "k=6\n[A]\n", "", "k", "6"},
      {"duplicate keys: the first wins", "[S]\nk=first\nK=second\n", "S", "k", "first"},
      {"duplicate sections: the first wins", "[S]\na=1\n[s]\na=2\nb=3\n", "S", "a", "1"},
      {"keys of a second duplicate section", "[S]\na=1\n[s]\nb=3\n", "S", "b", std::nullopt},
      {"empty value", "[S]\nk=\n", "S", "k", ""},
      {"blank value", "[S]\nk=   \n", "S", "k", ""},
      {"equals sign in a value", "[S]\na=b=c\n", "S", "a", "b=c"},
      {"CRLF line ends", "[S]\r\nk=v\r\n", "S", "k", "v"},
      {"CR line ends", "[S]\rk=v\rj=w", "S", "j", "w"},
      {"byte-order mark: UTF-8 text", "\xEF\xBB\xBF[S]\nk=\xE4\xB8\xAD\n", "S", "k", "中"},
      {"GBK text", "[\xD6\xD0]\n\xCE\xC4=\xD6\xD0\xCE\xC4\n", "中", "文", "中文"},
      {"a NUL byte: nothing is read", std::string("[S]\nk=v\n\0", 9), "S", "k", std::nullopt},
      {"missing section", sample, "Other", "Key", std::nullopt},
      {"missing key", sample, "Sect", "Other", std::nullopt},
      {"last bracket closes the name", "[a]b]\nk=7\n", "a]b", "k", "7"},
  };
  // The case name goes with each failure, because one EXPECT covers the whole table.
  for (const ReadCase& c : cases) EXPECT_EQ(Read(c.file, c.section, c.key), c.expected) << c.name;
}

// Case folding reaches past ASCII under UTF-8: "Änderung" and "änderung" name one section, and
// "État" and "état" name one key.
TEST(ProfileFileRead, FoldsLettersBeyondAscii) {
  const CodePage utf8(65001);
  ProfileFile f("[Änderung]\nÉtat=1\n", utf8);
  EXPECT_EQ(f.Value("änderung", "état").value_or("-"), "1");
}

// The parser must step through GBK characters, not single bytes: lead byte 0x81 takes the 0x5D
// after it as its second half. Each literal is split after \x5D because a hex escape would
// otherwise swallow the following "b" as a further hex digit.
TEST(ProfileFileRead, ABracketInsideADoubleByteCharacterDoesNotCloseTheName) {
  // 0x815D is one GBK character whose second byte is "]".
  ProfileFile f(
      "[a\x81\x5D"
      "b]\nk=1\n",
      Gbk());
  auto names = f.SectionNames();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0],
            "a\x81\x5D"
            "b");
}

// The "[]" header is not listed, while "A" and "a" are both listed in file order. A lookup of "a"
// returns the first section, A. Its lines come back trimmed around "=", with comment and blank
// lines dropped and quotes kept. An existing empty section gives an empty list; a missing one
// gives nullopt.
TEST(ProfileFileRead, ListsSectionsAndLines) {
  ProfileFile f("top=0\n[A]\n; note\nk = v \nplain text\n\nq=\"x\"\n[]\n[B]\n[a]\nz=1\n", Gbk());
  std::vector<std::string_view> names = f.SectionNames();
  EXPECT_EQ(names, (std::vector<std::string_view>{"A", "B", "a"}));
  EXPECT_EQ(f.SectionLines("a"), (std::vector<std::string>{"k=v", "plain text", "q=\"x\""}));
  EXPECT_EQ(f.SectionLines("B"), std::vector<std::string>{});
  EXPECT_EQ(f.SectionLines("C"), std::nullopt);
}

// `after` is the whole new file for kRewrite but only the tail to add for kAppend. For example,
// the last-section case expects just "n=1\r\n".
struct EditCase {
  const char* name;
  std::string before;
  std::function<ProfileChange(ProfileFile&)> edit;
  ProfileChange::Kind kind;
  std::string after;
};

// New lines take the file's own line ends: CRLF in `list`, LF in the LF files, and CRLF for a file
// made from nothing. A replaced value drops the rest of its old line, so " ; x" goes. A new key
// lands after the last key or comment line of its section, ahead of trailing blank lines.
TEST(ProfileFileEdit, KeepsTheFileAsItWas) {
  using K = ProfileChange::Kind;
  // Holds a comment before the first header, a value followed by trailing text, and a blank line
  // between sections; each of these is acted on by some case below.
  const std::string list = "; list\r\n[A]\r\nk = old ; x\r\n\r\n[B]\r\nb=1\r\n";
  const EditCase cases[] = {
      {"value replaced in place", list, [](ProfileFile& f) { return f.SetValue("a", "K", "new"); },
       K::kRewrite, "; list\r\n[A]\r\nk = new\r\n\r\n[B]\r\nb=1\r\n"},
      {"equal value: nothing", "[A]\nk=same\n",
       [](ProfileFile& f) { return f.SetValue("A", "k", "same"); }, K::kNone, "[A]\nk=same\n"},
      {"empty value filled", "[A]\nk=  \nj=1\n",
       [](ProfileFile& f) { return f.SetValue("A", "k", "v"); }, K::kRewrite, "[A]\nk=v\nj=1\n"},
      {"new key before the blank line", list,
       [](ProfileFile& f) { return f.SetValue("A", "n", "1"); }, K::kRewrite,
       "; list\r\n[A]\r\nk = old ; x\r\nn=1\r\n\r\n[B]\r\nb=1\r\n"},
      {"new key in the last section: appended", list,
       [](ProfileFile& f) { return f.SetValue("B", "n", "1"); }, K::kAppend, "n=1\r\n"},
      {"appended after a last line without end", "[A]\nk=1",
       [](ProfileFile& f) { return f.SetValue("A", "n", "2"); }, K::kAppend, "\nn=2\n"},
      {"new key after trailing comments", "[A]\nk=1\n; end\n\n[B]\n",
       [](ProfileFile& f) { return f.SetValue("A", "n", "2"); }, K::kRewrite,
       "[A]\nk=1\n; end\nn=2\n\n[B]\n"},
      {"new section at the end", "[A]\nk=1",
       [](ProfileFile& f) { return f.SetValue("New", "n", "2"); }, K::kRewrite,
       "[A]\nk=1\n[New]\nn=2\n"},
      {"new file", "", [](ProfileFile& f) { return f.SetValue("S", "k", "v"); }, K::kRewrite,
       "[S]\r\nk=v\r\n"},
      {"first duplicate key changed", "[A]\nk=1\nk=2\n",
       [](ProfileFile& f) { return f.SetValue("A", "K", "3"); }, K::kRewrite, "[A]\nk=3\nk=2\n"},
      {"key deleted", list, [](ProfileFile& f) { return f.DeleteKey("A", "k"); }, K::kRewrite,
       "; list\r\n[A]\r\n\r\n[B]\r\nb=1\r\n"},
      {"missing key: nothing", list, [](ProfileFile& f) { return f.DeleteKey("A", "x"); }, K::kNone,
       list},
      {"section deleted with its lines", list, [](ProfileFile& f) { return f.DeleteSection("a"); },
       K::kRewrite, "; list\r\n[B]\r\nb=1\r\n"},
      {"last section deleted", list, [](ProfileFile& f) { return f.DeleteSection("B"); },
       K::kRewrite, "; list\r\n[A]\r\nk = old ; x\r\n\r\n"},
      {"missing section: nothing", list, [](ProfileFile& f) { return f.DeleteSection("C"); },
       K::kNone, list},
      {"section emptied, header and blank kept", list,
       [](ProfileFile& f) { return f.SetSection("A", {}); }, K::kRewrite,
       "; list\r\n[A]\r\n\r\n[B]\r\nb=1\r\n"},
      {"empty section: nothing", "[A]\n[B]\n", [](ProfileFile& f) { return f.SetSection("A", {}); },
       K::kNone, "[A]\n[B]\n"},
      {"section created", "[A]\n", [](ProfileFile& f) { return f.SetSection("C", {}); },
       K::kRewrite, "[A]\n[C]\n"},
      {"section lines replaced", list,
       [](ProfileFile& f) {
         // The given lines replace b=1 as they are and are written with the file's CRLF ends.
         return f.SetSection("B", {"x=1", "y=2"});
       },
       K::kRewrite, "; list\r\n[A]\r\nk = old ; x\r\n\r\n[B]\r\nx=1\r\ny=2\r\n"},
      {"Chinese written in the code page", "[A]\n",
       [](ProfileFile& f) { return f.SetValue("A", "键", "值"); }, K::kAppend,
       "\xBC\xFC=\xD6\xB5\n"},
  };
  // For kNone only the kind is checked. The `after` column of those rows merely repeats the input.
  for (const EditCase& c : cases) {
    ProfileFile f(c.before, Gbk());
    ProfileChange change = c.edit(f);
    EXPECT_EQ(change.kind, c.kind) << c.name;
    if (c.kind != K::kNone) {
      EXPECT_EQ(change.bytes, c.after) << c.name;
    }
  }
}

// Apply folds each change into the model, so later lookups and edits work on the new bytes. The
// first append puts "\n" after the unterminated "k=1". The second append still finds A through
// "a", and it is still the last section. Changing k afterwards keeps n.
TEST(ProfileFileEdit, AppliedChangesAreReadBack) {
  ProfileFile f("[A]\nk=1", Gbk());
  f.Apply(f.SetValue("A", "n", "2"));
  f.Apply(f.SetValue("a", "m", "3"));
  EXPECT_EQ(f.Bytes(), "[A]\nk=1\nn=2\nm=3\n");
  EXPECT_EQ(f.Value("A", "k").value_or("-"), "1");
  EXPECT_EQ(f.Value("A", "m").value_or("-"), "3");
  f.Apply(f.SetValue("A", "k", "changed"));
  EXPECT_EQ(f.Value("A", "k").value_or("-"), "changed");
  EXPECT_EQ(f.Value("A", "n").value_or("-"), "2");
}

// Keys are found the same way in sections of a few lines (looked for line by line) and in large
// ones (through the index), also when a section grows from one into the other: the first of
// duplicate keys counts, a key of another section is not found, "k" and "K" are one key.
TEST(ProfileFileRead, FindsKeysInSectionsOfEverySize) {
  // Each count builds a fresh file. Sizes run from one key to forty, so both ways of finding keys
  // named above are met.
  for (int lines : {1, 15, 16, 17, 18, 40}) {
    SCOPED_TRACE(lines);
    // "; note=comment" is read as the key "; note", and the blank line after it does not end
    // section S.
    std::string file = "[Other]\nk0=other\n[S]\n; note=comment\n\n";
    for (int i = 0; i < lines; ++i)
      file += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    // K0 repeats k0 in another case; the first one counts, so k0 must still read "0".
    file += "K0=duplicate\n[Last]\nz=1\n";
    ProfileFile f(file, Gbk());
    for (int i = 0; i < lines; ++i)
      EXPECT_EQ(f.Value("s", "K" + std::to_string(i)).value_or("-"), std::to_string(i));
    EXPECT_EQ(f.Value("S", "; note").value_or("-"), "comment");
    // z is a key of [Last], not of S.
    EXPECT_FALSE(f.Value("S", "z"));
    EXPECT_FALSE(f.Value("Other", "k1"));
    EXPECT_EQ(f.Value("Other", "k0").value_or("-"), "other");

    // The last section grown by appended keys, past the point where its keys are indexed.
    for (int i = 0; i < lines; ++i) {
      // Every key is read back right after its append, in upper case, so the section is checked at
      // each size it grows through.
      f.Apply(f.SetValue("Last", "n" + std::to_string(i), std::to_string(i)));
      ASSERT_EQ(f.Value("LAST", "N" + std::to_string(i)).value_or("-"), std::to_string(i));
    }
    // z already exists, so its value is replaced rather than a second z being appended.
    f.Apply(f.SetValue("Last", "z", "2"));
    EXPECT_EQ(f.Value("Last", "z").value_or("-"), "2");
    for (int i = 0; i < lines; ++i)
      EXPECT_EQ(f.Value("Last", "n" + std::to_string(i)).value_or("-"), std::to_string(i));
    EXPECT_EQ(f.Value("S", "k0").value_or("-"), "0");
  }
}

TEST(ProfileFileEdit, KeepsBytesThatDoNotConvert) {
  // "\xFF" is no GBK character; the line that holds it is not touched by a change elsewhere.
  const std::string before = "[A]\r\nbad=\xFF\x81\r\nk=1\r\n";
  ProfileFile f(before, Gbk());
  // Each of the two unconvertible bytes reads as one U+FFFD, shown here as its UTF-8 bytes EF BF
  // BD.
  EXPECT_EQ(Gbk().ToUtf8(*f.Value("A", "bad")).Text, "\xEF\xBF\xBD\xEF\xBF\xBD");
  ProfileChange c = f.SetValue("A", "k", "2");
  // The untouched line keeps its original bytes instead of being written back from its converted
  // text.
  EXPECT_EQ(c.bytes, "[A]\r\nbad=\xFF\x81\r\nk=2\r\n");
}

// OneLineValue drops trailing line breaks and turns each inner CR LF, LF or CR into one space:
// "a\r\nb\nc\rd\n\n" becomes "a b c d".
TEST(ProfileSyntax, MakesValuesAndNamesFitToWrite) {
  EXPECT_EQ(OneLineValue("Access is denied.\r\n"), "Access is denied.");
  EXPECT_EQ(OneLineValue("a\r\nb\nc\rd\n\n"), "a b c d");
  // A key name may not hold "=" or a line break, nor look like a header. A section name may hold
  // "]", since the last bracket closes the name when read.
  EXPECT_TRUE(IsWritableKeyName("Step 1"));
  EXPECT_FALSE(IsWritableKeyName("a=b"));
  EXPECT_FALSE(IsWritableKeyName("a\nb"));
  EXPECT_FALSE(IsWritableKeyName("[x]"));
  EXPECT_TRUE(IsWritableSectionName("a]b"));
  EXPECT_FALSE(IsWritableSectionName("a\r\nb"));
}

}  // namespace
}  // namespace z5
