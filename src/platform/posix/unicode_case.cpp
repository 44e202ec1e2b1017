// Linux: the Unicode tables of the C.UTF-8 locale, whatever the process's locale is.
#include "platform/unicode_case.h"

#include <locale.h>

#include <cwctype>

namespace z5 {

char32_t UnicodeUpper(char32_t c) {
  static const locale_t kUnicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (!kUnicode) return c;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), kUnicode));
}

}  // namespace z5
