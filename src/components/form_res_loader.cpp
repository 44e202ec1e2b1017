/*
 * Chooses a window font by language: a trimmed, case-insensitive "EN" (so " en ") gets the Latin
 * font, and every other code gets the CJK one.
 */
#include "components/form_res_loader.h"

#include "platform/text.h"

namespace z5 {

FormFont FormFontFor(const std::string& language) {
  if (UCase(Trim(language)) == "EN") return {"DejaVu Sans", 10};
  return {"WenQuanYi Micro Hei", 9};
}

void FrmResLoader::SetFrmFont(LocalizableWindow& window, const std::string& language) {
  FormFont font = FormFontFor(language);
  window.SetFormFont(font.family, font.points);
}

}  // namespace z5
