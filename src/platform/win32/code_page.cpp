// Windows: code pages through the system's tables. The tables of a code page are read once,
// character by character, through MultiByteToWideChar; conversions then follow the project's
// rule on their own: a byte that starts no valid character becomes U+FFFD, a character that the
// code page cannot hold exactly becomes "?" (never a look-alike), and both are counted. Reading
// the tables one character at a time also keeps the system's quirks out (a lead byte before a
// blank swallowing the blank, a lone lead byte read as "?", 0xFF read as a private character).
#include "platform/code_page.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

#include "platform/text.h"
#include "platform/win32/wide_text.h"

namespace z5 {

namespace {

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

bool IsPrivateUse(wchar_t w) { return w >= 0xE000 && w <= 0xF8FF; }

// The code pages whose characters are one or two bytes long.
bool UsableCodePage(UINT number, CPINFO& info) {
  return IsValidCodePage(number) && GetCPInfo(number, &info) && info.MaxCharSize <= 2;
}

}  // namespace

struct CodePage::Impl {
  // One byte: its character, 0 when it starts none; lead bytes are marked in `lead`.
  wchar_t single[256] = {};
  bool lead[256] = {};
  // Two bytes, indexed lead * 256 + trail: the character, 0 when the pair is none.
  std::vector<wchar_t> pair;
  // A character (below U+10000) to its bytes: one byte in the low half, or lead * 256 + trail;
  // 0 when the code page cannot hold it.
  std::vector<uint16_t> bytesOf;

  wchar_t Convert(const char* bytes, int length, UINT number) const {
    wchar_t out[2] = {};
    int n = MultiByteToWideChar(number, MB_ERR_INVALID_CHARS, bytes, length, out, 2);
    return n == 1 ? out[0] : 0;
  }
};

CodePage::CodePage(int number) : number_(number), impl_(std::make_unique<Impl>()) {
  if (IsUtf8()) return;
  CPINFO info{};
  UINT cp = static_cast<UINT>(number);
  if (number <= 0 || !UsableCodePage(cp, info))
    throw std::invalid_argument("unknown code page " + std::to_string(number));
  Impl& t = *impl_;
  t.bytesOf.assign(0x10000, 0);
  for (int b = 0; b < 256; ++b) {
    char byte = static_cast<char>(b);
    if (b < 0x80) {
      t.single[b] = static_cast<wchar_t>(b);
    } else if (info.MaxCharSize == 2 && IsDBCSLeadByteEx(cp, static_cast<BYTE>(b))) {
      t.lead[b] = true;
      continue;
    } else {
      wchar_t w = t.Convert(&byte, 1, cp);
      // The system fills the holes of a table with private characters, with the byte's own
      // number or with its default character: none of them is a character of the code page.
      bool hole = w == 0 || IsPrivateUse(w) || w == L'?' || (w == b && b < 0xA0);
      t.single[b] = hole ? 0 : w;
    }
    if (t.single[b] && !t.bytesOf[t.single[b]]) t.bytesOf[t.single[b]] = static_cast<uint16_t>(b);
  }
  t.single[0] = 0;
  t.bytesOf[0] = 0;
  if (info.MaxCharSize == 2) {
    t.pair.assign(0x10000, 0);
    for (int l = 0x80; l < 256; ++l) {
      if (!t.lead[l]) continue;
      for (int r = 0x40; r < 256; ++r) {
        char bytes[2] = {static_cast<char>(l), static_cast<char>(r)};
        wchar_t w = t.Convert(bytes, 2, cp);
        if (w == 0 || w == L'?') continue;
        uint16_t code = static_cast<uint16_t>(l << 8 | r);
        t.pair[code] = w;
        if (!t.bytesOf[w]) t.bytesOf[w] = code;
      }
    }
  }
}

CodePage::~CodePage() = default;

bool CodePage::IsKnown(int number) {
  CPINFO info{};
  return number == 65001 || (number > 0 && UsableCodePage(static_cast<UINT>(number), info));
}

Converted CodePage::SystemToUtf8(std::string_view ansi) const {
  const Impl& t = *impl_;
  Converted out;
  out.Text.reserve(ansi.size() * 3 / 2 + 4);
  for (size_t i = 0; i < ansi.size();) {
    unsigned char b = static_cast<unsigned char>(ansi[i]);
    wchar_t w = 0;
    size_t length = 1;
    if (b == 0) {
      out.Text.push_back('\0');  // a NUL is a character like any other
      ++i;
      continue;
    }
    if (t.lead[b]) {
      if (i + 1 < ansi.size()) {
        w = t.pair[static_cast<size_t>(b) << 8 | static_cast<unsigned char>(ansi[i + 1])];
        length = 2;
      }
    } else {
      w = t.single[b];
    }
    if (w == 0) {
      out.Text.append(kReplacementUtf8);
      ++out.Replaced;
      ++i;  // the next byte starts the next try
      continue;
    }
    AppendUtf8(out.Text, w);
    i += length;
  }
  return out;
}

Converted CodePage::SystemFromUtf8(std::string_view utf8) const {
  const Impl& t = *impl_;
  Converted out;
  out.Text.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t n = Utf8SequenceLength(utf8, i);
    if (n == 0) {
      out.Text.push_back('?');
      ++out.Replaced;
      ++i;
      continue;
    }
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (n == 1) {
      out.Text.push_back(static_cast<char>(b));
      i += n;
      continue;
    }
    // A character beyond the 16-bit range is held by no ANSI code page.
    char32_t c = DecodeUtf8(utf8, i, n);
    uint16_t code = c < 0x10000 ? t.bytesOf[c] : 0;
    if (code == 0) {
      out.Text.push_back('?');
      ++out.Replaced;
    } else if (code < 0x100) {
      out.Text.push_back(static_cast<char>(code));
    } else {
      out.Text.push_back(static_cast<char>(code >> 8));
      out.Text.push_back(static_cast<char>(code & 0xFF));
    }
    i += n;
  }
  return out;
}

size_t CodePage::SystemCharLength(std::string_view ansi, size_t pos) const {
  const Impl& t = *impl_;
  unsigned char b = static_cast<unsigned char>(ansi[pos]);
  if (!t.lead[b] || pos + 1 >= ansi.size()) return 1;
  return t.pair[static_cast<size_t>(b) << 8 | static_cast<unsigned char>(ansi[pos + 1])] ? 2 : 1;
}

}  // namespace z5
