#include "support/win32/command_line.h"

#include "platform/win32/wide_text.h"

namespace z5::test {

namespace {

// One argument: in quotes when it is empty or holds blanks or quotes; a quote is escaped with a
// backslash, and backslashes are doubled where a quote follows them.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

}  // namespace

std::wstring CommandLine(const std::string& program, const std::vector<std::string>& args) {
  std::wstring line = Quoted(Widen(program));
  for (const std::string& arg : args) line += L" " + Quoted(Widen(arg));
  return line;
}

}  // namespace z5::test
