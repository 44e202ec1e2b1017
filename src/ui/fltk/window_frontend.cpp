/*
 * Implements the front end with FLTK. The status text, counts, busy state and fonts are kept even
 * while no progress window exists, so ShowProgress can create the window later and apply all of
 * them; HideProgress destroys it. Message boxes and the password prompt both go through
 * RunMessageDialog, and each ShowResults runs its own modal ResultWindow. The updates call
 * Fl::check so the windows repaint while the run holds the thread.
 */
#include "ui/window_frontend.h"

#include <FL/Fl.H>

#include "ui/fltk/fonts.h"
#include "ui/fltk/message_dialog.h"
#include "ui/fltk/progress_window.h"
#include "ui/fltk/result_window.h"
#include "ui/message_buttons.h"

namespace z5 {

struct WindowFrontend::State {
  std::unique_ptr<ProgressWindow> progress;

  // The pointer of every shown window follows the busy state.
  static void ApplyCursor(bool busy) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
      w->cursor(busy ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
    // Flushes so that the pointer change shows at once, without waiting for the event loop.
    Fl::flush();
  }
  void ApplyStatusFont(const std::optional<UiFont>& font) {
    // Applied only when both the window and a font exist; otherwise the font waits for the next
    // ShowProgress.
    if (progress && font)
      progress->StatusFont(kStatusFontSlot, SetFontSlot(kStatusFontSlot, *font));
  }
};

WindowFrontend::WindowFrontend(Localizer& lang) : lang_(lang), state_(std::make_unique<State>()) {
  // The CJK face becomes the default before any window is made.
  UseCjkFace();
  Fl::scheme("gtk+");
}

WindowFrontend::~WindowFrontend() { HideProgress(); }

int WindowFrontend::ShowMessage(const std::string& text, int style, const std::string& title) {
  DialogRequest request;
  request.Text = text;
  request.Title = title;
  request.Style = style;
  request.Buttons = ButtonsOf(style, lang_);
  request.DefaultButton = DefaultButtonOf(style, request.Buttons.size());
  request.CloseCode = CloseCodeOf(style);
  return RunMessageDialog(request).Code;
}

void WindowFrontend::ShowProgress(const std::string& title) {
  // An existing window is reused, so the title is only taken when it is first created.
  if (!state_->progress) state_->progress = std::make_unique<ProgressWindow>(title);
  state_->ApplyStatusFont(statusFont_);
  state_->progress->Progress(done_, total_);
  if (status_) state_->progress->StatusLine(*status_);
  state_->progress->show();
  // Waits until the window is drawn before the run continues to hold the thread.
  state_->progress->wait_for_expose();
  // Applied again so that a newly shown window gets the current pointer.
  State::ApplyCursor(busy_);
  Fl::check();
}

void WindowFrontend::ShowStatus(const std::string& text) {
  status_ = text;
  if (!state_->progress) return;
  state_->progress->StatusLine(text);
  // The run holds the thread: let the window system repaint and handle waiting input now.
  Fl::check();
}

void WindowFrontend::SetProgress(int done, int total) {
  done_ = done;
  total_ = total;
  if (!state_->progress) return;
  state_->progress->Progress(done, total);
  Fl::check();
}

void WindowFrontend::HideProgress() {
  if (!state_->progress) return;
  state_->progress->hide();
  state_->progress.reset();
  Fl::check();
}

void WindowFrontend::SetStatusFont(const UiFont& font) {
  statusFont_ = font;
  state_->ApplyStatusFont(statusFont_);
}

void WindowFrontend::SetBusy(bool busy) {
  busy_ = busy;
  State::ApplyCursor(busy_);
}

void WindowFrontend::ShowResults(const std::string& title, const std::string& okCaption,
                                 LineView lines) {
  ResultWindow window(title, okCaption, lines);
  // The result font slot is filled only when a font was set; otherwise the window keeps its
  // defaults.
  if (resultFont_) window.Font(kResultFontSlot, SetFontSlot(kResultFontSlot, *resultFont_));
  window.RunModal();
}

void WindowFrontend::SetResultFont(const UiFont& font) { resultFont_ = font; }

std::optional<std::string> WindowFrontend::AskPassword(const std::string& prompt) {
  DialogRequest request;
  request.Text = prompt;
  request.Style = msgbox::kOkCancel;
  request.Buttons = ButtonsOf(msgbox::kOkCancel, lang_);
  // Closing the window counts as Cancel, and any code other than OK returns nothing.
  request.CloseCode = msgbox::kCancel;
  request.SecretInput = true;
  DialogAnswer answer = RunMessageDialog(request);
  if (answer.Code != msgbox::kOk) return std::nullopt;
  return answer.Input;
}

}  // namespace z5
