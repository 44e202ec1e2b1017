// A localizer for the user-interface tests: texts found in its table come back translated, others
// unchanged; `failing` makes every lookup throw, as a broken resource loader would.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/localizer.h"

namespace z5::test {

class TranslatingLocalizer : public Localizer {
 public:
  std::string LoadLangString(const std::string& text) override {
    if (failing) throw Z5Error(429, "Z5ResLoader.Loader", "ActiveX component can't create object");
    auto it = table.find(text);
    return it == table.end() ? text : it->second;
  }
  std::string FormatLangString(const std::string& templ, const std::vector<Variant>&) override {
    return LoadLangString(templ);
  }
  std::map<std::string, std::string> table;
  bool failing = false;
};

}  // namespace z5::test
