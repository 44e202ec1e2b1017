#include "platform/odbc_text_locale.h"

#include <clocale>

namespace z5 {

OdbcTextLocale::OdbcTextLocale() {
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (!utf8) return;  // without it the driver keeps the process's character set
  utf8_ = utf8;
  previous_ = uselocale(utf8);
}

OdbcTextLocale::~OdbcTextLocale() {
  if (!utf8_) return;
  uselocale(static_cast<locale_t>(previous_));
  freelocale(static_cast<locale_t>(utf8_));
}

}  // namespace z5
