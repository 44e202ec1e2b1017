/*
 * Sorts profile lines into section headers, comments, entries and plain text, and folds names so
 * they compare without regard to case. A name stored in the file's code page is converted to UTF-8
 * and upper-cased one character at a time by the C.UTF-8 tables, while ASCII names skip the
 * conversion. OneLineValue, the IsWritable checks and UpToNul shape names and values before they
 * are written, so that each one reads back as the same single line.
 */
#include "platform/profile_syntax.h"

#include <locale.h>
#include <wctype.h>

#include "platform/text.h"
#include "platform/unicode_text.h"

namespace z5 {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimView(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Position of the last "]" that is a character of its own in `cp`, or npos.
size_t LastClosingBracket(std::string_view line, const CodePage& cp) {
  // In UTF-8 or pure ASCII text no byte of a longer character can equal ']', so rfind is enough;
  // in a multibyte code page a trailing byte can, so the loop steps over whole characters.
  if (cp.IsUtf8() || IsAscii(line)) return line.rfind(']');
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == ']') found = i;
    i += static_cast<unsigned char>(line[i]) < 0x80 ? 1 : cp.CharLength(line, i);
  }
  return found;
}

// Upper case of one character, by the Unicode tables of the C.UTF-8 locale (the same on every
// machine, whatever the user's locale).
char32_t UpperOf(char32_t c) {
  // The locale is created once, on the first call; if C.UTF-8 cannot be made, non-ASCII characters
  // stay unchanged.
  static const locale_t kUnicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 0x20 : c;
  if (!kUnicode) return c;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), kUnicode));
}

// Expects a length of 2, 3 or 4, as Utf8SequenceLength gives; any other length takes the four-byte
// path. Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
char32_t DecodeUtf8(std::string_view text, size_t pos, size_t length) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  switch (length) {
    case 2:
      return (char32_t{byte(0)} & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
      return (char32_t{byte(0)} & 0x0F) << 12 | (char32_t{byte(1)} & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
      return (char32_t{byte(0)} & 0x07) << 18 | (char32_t{byte(1)} & 0x3F) << 12 |
             (char32_t{byte(2)} & 0x3F) << 6 | (byte(3) & 0x3F);
  }
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

ProfileLineParts SplitProfileLine(std::string_view line, const CodePage& cp) {
  ProfileLineParts parts;
  std::string_view t = TrimView(line);
  if (t.empty()) return parts;
  // A line that starts with '[' but has no ']' falls through and is read as text or as an entry;
  // taking the last ']' makes "[a]b]" name the section "a]b".
  if (t[0] == '[') {
    size_t close = LastClosingBracket(t, cp);
    if (close != std::string_view::npos) {
      parts.kind = ProfileLineKind::kSection;
      parts.name = TrimView(t.substr(1, close - 1));
      return parts;
    }
  }
  size_t eq = t.find('=');
  // A line that starts with ';' is a comment even when it holds '=', yet its name and value are
  // still split.
  parts.kind = t[0] == ';'                    ? ProfileLineKind::kComment
               : eq == std::string_view::npos ? ProfileLineKind::kText
                                              : ProfileLineKind::kEntry;
  if (eq == std::string_view::npos) {
    parts.name = t;
    return parts;
  }
  parts.hasEquals = true;
  parts.name = TrimView(t.substr(0, eq));
  parts.value = TrimView(t.substr(eq + 1));
  return parts;
}

std::string FoldName(std::string_view utf8) {
  std::string_view t = TrimView(utf8);
  std::string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size();) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c < 0x80) {
      out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : static_cast<char>(c));
      ++i;
      continue;
    }
    size_t n = Utf8SequenceLength(t, i);
    // A byte that starts no valid sequence is copied unchanged, so such a name still folds the
    // same way each time and matches itself.
    if (n == 0) {  // not UTF-8: kept as it is
      out.push_back(t[i]);
      ++i;
      continue;
    }
    AppendUtf8(out, UpperOf(DecodeUtf8(t, i, n)));
    i += n;
  }
  return out;
}

std::string FoldStoredName(std::string_view raw, const CodePage& cp) {
  std::string_view t = TrimView(raw);
  if (IsAscii(t)) return FoldName(t);
  return FoldName(cp.ToUtf8(t).Text);
}

bool StoredNameEquals(std::string_view raw, std::string_view folded, const CodePage& cp) {
  std::string_view t = TrimView(raw);
  // For ASCII, compares byte by byte against `folded`, upper-casing a to z, with no allocation;
  // `folded` must come from FoldName.
  if (!IsAscii(t)) return FoldStoredName(t, cp) == folded;
  if (t.size() != folded.size()) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    if (c != folded[i]) return false;
  }
  return true;
}

// Only a matching pair is removed: "x' keeps both quotes, and a lone quote (size 1) is kept.
std::string_view UnquoteValue(std::string_view trimmed) {
  if (trimmed.size() >= 2 && (trimmed[0] == '"' || trimmed[0] == '\'') &&
      trimmed.back() == trimmed[0])
    return trimmed.substr(1, trimmed.size() - 2);
  return trimmed;
}

std::string OneLineValue(std::string_view value) {
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.remove_suffix(1);
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
    out.push_back(c == '\r' || c == '\n' ? ' ' : c);
  }
  return out;
}

bool IsWritableSectionName(std::string_view name) { return !HasLineBreak(name); }

// A key must not hold '=' and must not read as a "[...]" header once trimmed; "[a" without ']' is
// allowed, since it still parses as an entry.
bool IsWritableKeyName(std::string_view name) {
  std::string_view t = TrimView(name);
  if (HasLineBreak(t) || t.find('=') != std::string_view::npos) return false;
  return !(!t.empty() && t[0] == '[' && t.find(']') != std::string_view::npos);
}

// Cuts at the first NUL, as a C string ends; without a NUL, find gives npos and the view is
// unchanged.
std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace z5
