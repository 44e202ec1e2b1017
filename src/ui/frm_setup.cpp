/*
 * Forwards the progress window's calls to the front end and remembers the status text and whether
 * the window is shown, so that Unload, which the destructor also runs, hides it only once.
 */
#include "ui/frm_setup.h"

#include "ui/skip_on_error.h"
#include "ui/ui_language.h"

namespace z5 {

void frmSetup::Show(const std::string& title) {
  ui_.ShowProgress(title);
  loaded_ = true;
}

void frmSetup::SetStatusFont(int16_t uiLanguage) {
  SkipOnError([&] { ui_.SetStatusFont(StatusFontFor(uiLanguage)); });
}

void frmSetup::ShowStatus(const std::string& text) {
  message_ = text;
  ui_.ShowStatus(text);
}

void frmSetup::SetProgress(int done, int total) { ui_.SetProgress(done, total); }

void frmSetup::Unload() noexcept {
  if (!loaded_) return;
  loaded_ = false;
  SkipOnError([&] { ui_.HideProgress(); });
}

}  // namespace z5
