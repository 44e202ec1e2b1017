#include "platform/code_page.h"

#include "platform/text.h"

namespace z5 {

namespace {

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

// Text in the UTF-8 code page as it stands, each byte that starts no valid sequence replaced by
// `replacement` and counted. Valid runs are copied whole: long texts (a deep registry key's path)
// cost one pass, not an append per character.
Converted KeepValidUtf8(std::string_view in, std::string_view replacement) {
  Converted out;
  out.Text.reserve(in.size());
  size_t run = 0;
  for (size_t i = 0; i < in.size();) {
    if (static_cast<unsigned char>(in[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t n = Utf8SequenceLength(in, i);
    if (n != 0) {
      i += n;
      continue;
    }
    out.Text.append(in.substr(run, i - run));
    out.Text.append(replacement);
    ++out.Replaced;
    run = ++i;
  }
  out.Text.append(in.substr(run));
  return out;
}

}  // namespace

Converted CodePage::ToUtf8(std::string_view ansi) const {
  if (IsUtf8()) return KeepValidUtf8(ansi, kReplacementUtf8);
  return SystemToUtf8(ansi);
}

Converted CodePage::FromUtf8(std::string_view utf8) const {
  if (IsUtf8()) return KeepValidUtf8(utf8, "?");
  return SystemFromUtf8(utf8);
}

size_t CodePage::CharLength(std::string_view ansi, size_t pos) const {
  if (pos >= ansi.size()) return 0;
  if (IsUtf8()) {
    size_t n = Utf8SequenceLength(ansi, pos);
    return n == 0 ? 1 : n;
  }
  unsigned char c = static_cast<unsigned char>(ansi[pos]);
  if (c < 0x80) return 1;
  return SystemCharLength(ansi, pos);
}

}  // namespace z5
