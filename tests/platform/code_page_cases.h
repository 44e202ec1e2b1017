// Conversion cases that hold on every system: the Linux build runs them through iconv, the
// Windows build through the system's code-page tables. Each row: the code page, the bytes in that
// code page, the UTF-8 text, and how many replacements the conversion makes.
#pragma once

#include <cstddef>
#include <string>

namespace z5::test {

struct CodePageCase {
  const char* name;
  int codePage;
  std::string ansi;
  std::string utf8;
  size_t replaced;
};

// ANSI bytes to UTF-8: each byte that starts no character becomes U+FFFD, and the bytes after it
// still convert.
inline const CodePageCase kToUtf8Cases[] = {
    {"GbkText", 936,
     "\xD6\xD0\xCE\xC4"
     "abc",
     "中文abc", 0},
    {"GbkEuroSign", 936, "\x80", "€", 0},
    // 0xFF starts no character, 0x81 before a blank has no trail byte (the blank is kept), and a
    // lead byte cut at the end is replaced too.
    {"GbkBadBytes", 936,
     "a\xFF"
     "b\x81 c\xD6",
     "a\xEF\xBF\xBD"
     "b\xEF\xBF\xBD c\xEF\xBF\xBD",
     3},
    {"GbkBadTrailByte", 936,
     "\x81\x7F"
     "\xD6\xD0",
     "\xEF\xBF\xBD\x7F"
     "中",
     1},
    {"Big5Text", 950, "\xA4\xA4\xA1\x40", "中\xE3\x80\x80", 0},
    {"Latin1252HoleAndEuro", 1252, "\x80\xE9\x81", "€é\xEF\xBF\xBD", 1},
    {"Utf8Page", 65001, "中\xFF", "中\xEF\xBF\xBD", 1},
};

// UTF-8 to ANSI bytes: each character that the code page cannot hold, and each byte that is not
// valid UTF-8, becomes "?".
inline const CodePageCase kFromUtf8Cases[] = {
    {"GbkText", 936,
     "\xD6\xD0\xCE\xC4"
     "abc",
     "中文abc", 0},
    {"GbkEmojiAndCutSequence", 936, "a?b?c",
     "a\xF0\x9F\x98\x80"
     "b\xC3"
     "c",
     2},
    {"Latin1252NoChinese", 1252, "\x80\xE9?", "€é中", 1},
    {"Big5Text", 950, "\xA4\xA4", "中", 0},
    {"Utf8Page", 65001, "中?", "中\xFF", 1},
};

}  // namespace z5::test
