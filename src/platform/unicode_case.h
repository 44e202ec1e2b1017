// Upper case of one Unicode character by fixed tables, the same on every machine whatever the
// user's locale: what the profile files use to match names without regard to case.
#pragma once

namespace z5 {

// The upper case of `c`, or `c` itself when it has none.
char32_t UnicodeUpper(char32_t c);

}  // namespace z5
