// Windows: UTF-8 and UTF-16 conversion and Win32 error texts.
#include "platform/win32/wide_text.h"

namespace z5 {

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The first call with no buffer returns the needed count of UTF-16 units and the second call
  // fills it; a failure gives n as 0 and an empty result.
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::string Win32ErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its pointer through &buffer,
  // hence the cast, and it must be released with LocalFree.
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = n ? Narrow(std::wstring_view(buffer, n)) : "";
  if (buffer) LocalFree(buffer);
  // System texts end in a line break, usually "\r\n", so trailing CR, LF and spaces are removed.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

Status Win32Failure(const std::string& call, const std::string& argument, DWORD code) {
  std::string text = Win32ErrorText(code);
  if (text.empty()) text = "Error";
  // A zero code is stored as 1117, while the message still shows the original 0.
  return Status::Failure(
      static_cast<int32_t>(code == 0 ? 1117 : code),
      call + " \"" + argument + "\": " + text + " (" + std::to_string(code) + ")");
}

Status LastWin32Failure(const std::string& call, const std::string& argument) {
  // GetLastError is read on entry, so this must be called right after the failed call, before
  // anything else can change the last error.
  return Win32Failure(call, argument, GetLastError());
}

}  // namespace z5
