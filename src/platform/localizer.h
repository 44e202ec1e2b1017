// Texts in the user's language. Every text is written in the base language (Simplified Chinese);
// the whole text, placeholders included, is the key of its translation, and "%1", "%2" are then
// filled from a 0-based argument list.
#pragma once

#include <string>
#include <vector>

#include "platform/formatter.h"
#include "platform/variant.h"

namespace z5 {

class Localizer {
 public:
  virtual ~Localizer() = default;
  virtual std::string LoadLangString(const std::string& text) = 0;
  virtual std::string FormatLangString(const std::string& templ,
                                       const std::vector<Variant>& args) = 0;
};

// The base language: texts come back as written, templates are only filled. What the program
// shows when no resource loader is available.
class BaseLanguage : public Localizer {
 public:
  std::string LoadLangString(const std::string& text) override;
  std::string FormatLangString(const std::string& templ, const std::vector<Variant>& args) override;

 private:
  Formatter formatter_;
};

}  // namespace z5
