// Conversion between UTF-8, the program's text inside, and the machine's ANSI code page, the text
// of profile files and registry data on disk.
//
// Bytes that do not convert are never dropped silently and never stop a conversion:
//  - to UTF-8: each byte that does not start a valid character of the code page becomes U+FFFD
//    (the replacement character);
//  - from UTF-8: each character that the code page cannot represent, and each byte that is not
//    valid UTF-8, becomes "?", as the platform's own conversion writes its default character.
// Every conversion reports how many replacements it made, so that its caller can warn.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace z5 {

struct Converted {
  std::string Text;
  size_t Replaced = 0;  // number of replacement characters written
};

class CodePage {
 public:
  // `number` is a code page number: 936 (GBK, the default), 65001 (UTF-8), or any other number
  // that the system's code-page conversion knows. Throws std::invalid_argument for one it does
  // not know.
  explicit CodePage(int number = 936);
  ~CodePage();
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

  int Number() const { return number_; }
  bool IsUtf8() const { return number_ == 65001; }

  Converted ToUtf8(std::string_view ansi) const;
  Converted FromUtf8(std::string_view utf8) const;

  // Length in bytes of the character that starts at ansi[pos] in this code page (1 for a byte
  // that starts no valid character); used to cut ANSI text at a whole character.
  size_t CharLength(std::string_view ansi, size_t pos) const;

  static bool IsKnown(int number);

 private:
  // The system's conversion, for every code page but UTF-8; each back end has its own.
  Converted SystemToUtf8(std::string_view ansi) const;
  Converted SystemFromUtf8(std::string_view utf8) const;
  size_t SystemCharLength(std::string_view ansi, size_t pos) const;

  struct Impl;
  int number_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace z5
