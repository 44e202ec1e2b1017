/*
 * Turns the machine's system locale into one of three interface languages and picks the
 * status-line font for each.
 */
#include "ui/ui_language.h"

#include <cerrno>
#include <cstdlib>

#include "platform/text.h"

namespace z5 {

int16_t UiLanguageOfLocale(long localeId) {
  switch (localeId) {
    case 2052:
      return uilang::kSimplifiedChinese;
    case 1028:
      return uilang::kTraditionalChinese;
    default:
      return uilang::kOther;
  }
}

int16_t DetectUiLanguage(const Machine& machine) {
  std::string text = TrimBlanks(machine.Fact("Windows", "SystemLocale"));
  int base = 10;
  if (StartsWith(text, "0x") || StartsWith(text, "0X")) {
    text.erase(0, 2);
    base = 16;
  }
  if (text.empty()) return uilang::kOther;
  char* end = nullptr;
  errno = 0;
  long id = std::strtol(text.c_str(), &end, base);
  // A sign, trailing text or an out-of-range number (errno) all read as any other language;
  // "0x804" parses as 2052, simplified Chinese.
  if (errno != 0 || *end != '\0' || text[0] == '-' || text[0] == '+') return uilang::kOther;
  return UiLanguageOfLocale(id);
}

UiFont StatusFontFor(int16_t uiLanguage) {
  switch (uiLanguage) {
    case uilang::kSimplifiedChinese:
      return {"\u5B8B\u4F53", 9, 134};
    case uilang::kTraditionalChinese:
      return {"\u65B0\u7D30\u660E\u9AD4", 9, 136};
    // Any language value beyond the two Chinese ones gets Tahoma.
    default:
      return {"Tahoma", 10, std::nullopt};
  }
}

}  // namespace z5
