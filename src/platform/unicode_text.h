// Unicode text forms: UTF-8, the program's text, built from code points, and UTF-16
// little-endian text, as Unicode files of the platform hold it (the registry editor's "Windows
// Registry Editor Version 5.00" files), converted to and from UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace z5 {

// The UTF-8 text of UTF-16LE bytes (no byte-order mark). False for an odd number of bytes or an
// unpaired surrogate; `utf8` then holds what converted before it.
bool Utf16LeToUtf8(std::string_view bytes, std::string& utf8);

// The UTF-16LE bytes of UTF-8 text. False when the text is not valid UTF-8; each bad byte then
// becomes U+FFFD.
bool Utf8ToUtf16Le(std::string_view utf8, std::string& bytes);

}  // namespace z5
