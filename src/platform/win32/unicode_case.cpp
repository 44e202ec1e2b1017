// Windows: upper case by the system's invariant tables, whatever the user's locale is.
#include "platform/unicode_case.h"

#include <windows.h>

namespace z5 {

char32_t UnicodeUpper(char32_t c) {
  wchar_t in[2];
  int n = 0;
  if (c < 0x10000) {
    in[n++] = static_cast<wchar_t>(c);
  } else if (c <= 0x10FFFF) {
    char32_t v = c - 0x10000;
    in[n++] = static_cast<wchar_t>(0xD800 + (v >> 10));
    in[n++] = static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
  } else {
    return c;
  }
  wchar_t out[4];
  int m = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, in, n, out, 4, nullptr, nullptr, 0);
  if (m == 1) return out[0];
  if (m == 2 && out[0] >= 0xD800 && out[0] < 0xDC00)
    return 0x10000 + ((static_cast<char32_t>(out[0]) - 0xD800) << 10) + (out[1] - 0xDC00);
  return c;
}

}  // namespace z5
