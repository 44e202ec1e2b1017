/*
 * Localises the fixed title on each call; returns the front end's answer.
 */
#include "ui/show_message.h"

namespace z5 {

int ShowMessage(Frontend& ui, Localizer& lang, const std::string& text, int style) {
  return ui.ShowMessage(text, style, lang.LoadLangString(kMessageTitle));
}

}  // namespace z5
