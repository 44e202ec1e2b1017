/*
 * Implements the base language: a text is its own translation, except that a blank-only text comes
 * back empty, and templates are only filled.
 */
#include "platform/localizer.h"

#include "platform/text.h"

namespace z5 {

std::string BaseLanguage::LoadLangString(const std::string& text) {
  return Trim(text).empty() ? std::string() : text;
}

std::string BaseLanguage::FormatLangString(const std::string& templ,
                                           const std::vector<Variant>& args) {
  std::string out;
  formatter_.FormatString(LoadLangString(templ), args, out);
  return out;
}

}  // namespace z5
