// The interface language of a run, taken from the machine's system locale, and the font of the
// progress window's status line for it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/frontend.h"
#include "platform/machine.h"

namespace z5 {

namespace uilang {
inline constexpr int16_t kSimplifiedChinese = 0;
inline constexpr int16_t kTraditionalChinese = 1;
inline constexpr int16_t kOther = 2;
}  // namespace uilang

// 2052 (Chinese, PRC) -> 0, 1028 (Chinese, Taiwan) -> 1, any other locale -> 2.
int16_t UiLanguageOfLocale(long localeId);

// The system default locale of the machine ([Windows] SystemLocale in machine.ini, a decimal
// number or 0x-prefixed hexadecimal) as an interface language; a missing or unreadable value is
// "any other language".
int16_t DetectUiLanguage(const Machine& machine);

// The status-line font for an interface language: 宋体 9 pt GB2312 (134), 新細明體 9 pt Big5 (136),
// or Tahoma 10 pt with the character set unchanged.
UiFont StatusFontFor(int16_t uiLanguage);

}  // namespace z5
