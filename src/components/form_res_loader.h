// The form-resource loader "FrmRes.FrmResLoader": sets a window's font for the interface language,
// so that its captions show in a font that has the language's characters.
#pragma once

#include <string>

#include "components/localizable_window.h"
#include "platform/variant.h"

namespace z5 {

class IFrmResLoader {
 public:
  virtual ~IFrmResLoader() = default;
  virtual void SetFrmFont(LocalizableWindow& window, const std::string& language) = 0;
};

struct FormFont {
  std::string family;
  int points = 9;
  bool operator==(const FormFont&) const = default;
};

// The font for a language code: CHS and CHT (and an empty or unknown code, which means the base
// language) a CJK font with both character sets at 9 points, EN a Latin sans-serif at 10 points.
FormFont FormFontFor(const std::string& language);

class FrmResLoader : public Object, public IFrmResLoader {
 public:
  void SetFrmFont(LocalizableWindow& window, const std::string& language) override;
};

}  // namespace z5
