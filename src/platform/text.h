// Text helpers on UTF-8 text, with the runtime's rules: case conversion changes ASCII letters
// only (so multi-byte characters are never broken), "Trim" removes spaces only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace z5 {

std::string UCase(std::string_view text);
std::string LCase(std::string_view text);
// Removes leading and trailing spaces (U+0020 only).
std::string Trim(std::string_view text);
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);
// Removes leading and trailing spaces and tabs.
std::string TrimBlanks(std::string_view text);

// ASCII case-insensitive comparison.
bool EqualsNoCase(std::string_view a, std::string_view b);
// Position of the first occurrence of `needle` in `hay` ignoring ASCII case, or npos.
size_t FindNoCase(std::string_view hay, std::string_view needle, size_t from = 0);
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);

// Replaces every occurrence of `from` by `to` (case-sensitive, left to right, no rescan).
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
std::vector<std::string> Split(std::string_view text, char separator);

// True when `text` is valid UTF-8.
bool IsValidUtf8(std::string_view text);
// Length of the valid UTF-8 sequence that starts at text[pos], or 0 when none starts there.
size_t Utf8SequenceLength(std::string_view text, size_t pos);
// The character of the valid `length`-byte sequence at text[pos] (see Utf8SequenceLength).
char32_t DecodeUtf8(std::string_view text, size_t pos, size_t length);
// Appends the UTF-8 bytes of a character.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace z5
