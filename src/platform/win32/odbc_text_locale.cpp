#include "platform/odbc_text_locale.h"

namespace z5 {

// The wide calls of odbc32 carry UTF-16 to the driver whatever the C library's settings.
OdbcTextLocale::OdbcTextLocale() = default;
OdbcTextLocale::~OdbcTextLocale() = default;

}  // namespace z5
