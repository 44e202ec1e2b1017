// Windows: the system's message table and environment.
#include "platform/registry_platform.h"

#include "platform/win32/wide_text.h"

// The header's name, not the system's A/W macro of the same name.
#undef ExpandEnvironmentStrings

namespace z5 {

bool FormatSystemMessage(int32_t code, std::string& text, int32_t& lastError) {
  wchar_t* buffer = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (n == 0) {
    lastError = static_cast<int32_t>(GetLastError());
    return false;
  }
  std::string found = Narrow(std::wstring_view(buffer, n));
  LocalFree(buffer);
  // Without arguments a text with insertion points cannot be formatted.
  for (size_t pos = found.find('%'); pos != std::string::npos; pos = found.find('%', pos + 1)) {
    char next = pos + 1 < found.size() ? found[pos + 1] : '\0';
    if (next >= '1' && next <= '9') {
      lastError = ERROR_INVALID_PARAMETER;
      return false;
    }
  }
  text = std::move(found);
  return true;
}

std::string ExpandEnvironmentStrings(std::string_view text) {
  std::wstring in = Widen(text);
  DWORD n = ExpandEnvironmentStringsW(in.c_str(), nullptr, 0);
  if (n == 0) return std::string(text);
  std::wstring out(n, L'\0');
  n = ExpandEnvironmentStringsW(in.c_str(), out.data(), n);
  if (n == 0) return std::string(text);
  out.resize(n - 1);  // without the closing NUL
  return Narrow(out);
}

}  // namespace z5
