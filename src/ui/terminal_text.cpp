/*
 * Measures and cuts UTF-8 text by terminal columns and formats the console's status lines, message
 * boxes and button prompts; DisplayWidth and FitToColumns share one walk that decodes each
 * sequence and looks up its width.
 */
#include "ui/terminal_text.h"

#include <cstdint>

#include "platform/frontend.h"
#include "platform/text.h"

namespace z5 {

namespace {

// The code point of the valid UTF-8 sequence of `length` bytes at text[pos].
char32_t CodePointAt(std::string_view text, size_t pos, size_t length) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  if (length == 1) return byte(0);
  // The lead byte keeps its low 7 - length bits: for the two-byte sequence C3 A9, 0x03 and then
  // 0x29 give 0xE9.
  char32_t cp = byte(0) & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (byte(i) & 0x3F);
  return cp;
}

int ColumnsOf(char32_t cp) {
  // C0 and C1 control characters take no column.
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return 0;
  if ((cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x200B && cp <= 0x200F) || cp == 0xFE0F)
    return 0;  // combining marks, zero-width characters, variation selector
  if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) ||
      (cp >= 0x3041 && cp <= 0x33FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
      (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
      (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
      (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1F64F) ||
      (cp >= 0x20000 && cp <= 0x3FFFD))
    return 2;
  return 1;
}

// Walks the characters of `text`, calling fn(position, length, columns) until it returns false.
template <typename Fn>
void ForEachCharacter(std::string_view text, Fn&& fn) {
  for (size_t pos = 0; pos < text.size();) {
    size_t length = Utf8SequenceLength(text, pos);
    // Utf8SequenceLength gives zero for a byte that starts no valid sequence; that byte is stepped
    // over alone as one column.
    int columns = length ? ColumnsOf(CodePointAt(text, pos, length)) : 1;
    if (!length) length = 1;
    if (!fn(pos, length, columns)) return;
    pos += length;
  }
}

}  // namespace

int DisplayWidth(std::string_view text) {
  int width = 0;
  ForEachCharacter(text, [&](size_t, size_t, int columns) {
    width += columns;
    return true;
  });
  return width;
}

std::string FitToColumns(std::string_view text, int columns) {
  int width = 0;
  size_t end = 0;
  ForEachCharacter(text, [&](size_t pos, size_t length, int c) {
    // The walk stops at the first character that would overflow: "ab" followed by a wide
    // character, in 3 columns, gives "ab".
    if (width + c > columns) return false;
    width += c;
    end = pos + length;
    return true;
  });
  return std::string(text.substr(0, end));
}

std::string StatusLineText(std::string_view text, int done, int total) {
  std::string line;
  if (total > 0) line = "[" + std::to_string(done) + "/" + std::to_string(total) + "] ";
  // Each of these bytes becomes one space, so a CR LF turns into two spaces.
  for (char c : text) line += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
  return line;
}

std::string MessageBoxText(const std::string& text, int style, const std::string& title) {
  std::string icon;
  switch (style & 0xF0) {
    case msgbox::kCritical:
      icon = "[X]";
      break;
    case msgbox::kQuestion:
      icon = "[?]";
      break;
    case msgbox::kExclamation:
      icon = "[!]";
      break;
    case msgbox::kInformation:
      icon = "[i]";
      break;
  }
  // Icon and title are joined by a space when both exist; with neither, no head line is written.
  std::string head = icon.empty() ? title : title.empty() ? icon : icon + " " + title;
  std::string out = head.empty() ? "" : head + "\n";
  // CR LF is replaced before a lone CR, or each CR LF would become two breaks.
  out += ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\r", "\n");
  return out + "\n";
}

std::string ChoicePrompt(const std::vector<MessageButton>& buttons, size_t defaultButton) {
  std::string out;
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (i) out += " / ";
    out += PlainCaption(buttons[i].Caption);
  }
  if (defaultButton < buttons.size())
    out += " [" + PlainCaption(buttons[defaultButton].Caption) + "]";
  return out + ": ";
}

std::optional<int> ParseChoice(std::string_view answer, const std::vector<MessageButton>& buttons,
                               size_t defaultButton) {
  std::string a = TrimBlanks(answer);
  // An empty answer with an out-of-range default names no button.
  if (a.empty())
    return defaultButton < buttons.size() ? std::optional<int>(buttons[defaultButton].Code)
                                          : std::nullopt;
  if (a.size() == 1) {
    // Access keys come before positions, so a key '1' beats the first button; the letter is
    // lower-cased to match AccessKeyOf.
    char c = LCase(a)[0];
    for (const auto& b : buttons)
      if (AccessKeyOf(b.Caption) == c) return b.Code;
    if (c >= '1' && c <= '9' && static_cast<size_t>(c - '1') < buttons.size())
      return buttons[static_cast<size_t>(c - '1')].Code;
  }
  // A whole caption matches case-sensitively, with or without its "&" marks.
  for (const auto& b : buttons)
    if (a == b.Caption || a == PlainCaption(b.Caption)) return b.Code;
  return std::nullopt;
}

}  // namespace z5
