// Windows: the program's UTF-8 text as the UTF-16 text of the W functions and back, and a failed
// Win32 call as a Status that keeps the call, its argument and the system's own text.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace z5 {

// UTF-8 to UTF-16; a byte that is not valid UTF-8 becomes U+FFFD.
std::wstring Widen(std::string_view utf8);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view utf16);

// The system's text for a Win32 error code, without its closing line break; "" when it has none.
std::string Win32ErrorText(DWORD code);
// The status of a failed call: `call "argument": text (code)`.
Status Win32Failure(const std::string& call, const std::string& argument, DWORD code);
// The same, for the calling thread's last error.
Status LastWin32Failure(const std::string& call, const std::string& argument);

// A handle closed when it goes out of scope.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~ScopedHandle() { Reset(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  HANDLE Get() const { return h_; }
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  void Reset(HANDLE h = INVALID_HANDLE_VALUE) {
    if (Valid()) CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_;
};

}  // namespace z5
