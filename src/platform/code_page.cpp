#include "platform/code_page.h"

#include "platform/text.h"

namespace z5 {

namespace {

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

}  // namespace

Converted CodePage::ToUtf8(std::string_view ansi) const {
  if (IsUtf8()) {
    Converted out;
    out.Text.reserve(ansi.size());
    for (size_t i = 0; i < ansi.size();) {
      size_t n = Utf8SequenceLength(ansi, i);
      if (n == 0) {
        out.Text.append(kReplacementUtf8);
        ++out.Replaced;
        ++i;
      } else {
        out.Text.append(ansi.substr(i, n));
        i += n;
      }
    }
    return out;
  }
  return SystemToUtf8(ansi);
}

Converted CodePage::FromUtf8(std::string_view utf8) const {
  if (IsUtf8()) {
    Converted out;
    out.Text.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
      size_t n = Utf8SequenceLength(utf8, i);
      if (n == 0) {
        out.Text.push_back('?');
        ++out.Replaced;
        ++i;
      } else {
        out.Text.append(utf8.substr(i, n));
        i += n;
      }
    }
    return out;
  }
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
