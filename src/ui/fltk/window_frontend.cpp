#include "ui/fltk/window_frontend.h"

#include <FL/Fl.H>

#include "ui/fltk/fonts.h"
#include "ui/fltk/message_dialog.h"
#include "ui/fltk/progress_window.h"
#include "ui/fltk/result_window.h"
#include "ui/message_buttons.h"

namespace z5 {

struct WindowFrontend::State {
  explicit State(Localizer& l) : lang(l) {}
  Localizer& lang;
  std::unique_ptr<ProgressWindow> progress;
  bool busy = false;
  int done = 0;
  int total = 0;
  std::optional<std::string> status;
  std::optional<UiFont> statusFont;
  std::optional<UiFont> resultFont;

  // The pointer of every shown window follows the busy state.
  void ApplyCursor() {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
      w->cursor(busy ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
    Fl::flush();
  }
  void ApplyStatusFont() {
    if (progress && statusFont)
      progress->StatusFont(kStatusFontSlot, SetFontSlot(kStatusFontSlot, *statusFont));
  }
};

WindowFrontend::WindowFrontend(Localizer& lang) : state_(std::make_unique<State>(lang)) {
  UseCjkFace();
  Fl::scheme("gtk+");
}

WindowFrontend::~WindowFrontend() { HideProgress(); }

int WindowFrontend::ShowMessage(const std::string& text, int style, const std::string& title) {
  DialogRequest request;
  request.Text = text;
  request.Title = title;
  request.Style = style;
  request.Buttons = ButtonsOf(style, state_->lang);
  request.DefaultButton = DefaultButtonOf(style, request.Buttons.size());
  request.CloseCode = CloseCodeOf(style);
  return RunMessageDialog(request).Code;
}

void WindowFrontend::ShowProgress(const std::string& title) {
  if (!state_->progress) state_->progress = std::make_unique<ProgressWindow>(title);
  state_->ApplyStatusFont();
  state_->progress->Progress(state_->done, state_->total);
  if (state_->status) state_->progress->StatusLine(*state_->status);
  state_->progress->show();
  state_->progress->wait_for_expose();
  state_->ApplyCursor();
  Fl::check();
}

void WindowFrontend::ShowStatus(const std::string& text) {
  state_->status = text;
  if (!state_->progress) return;
  state_->progress->StatusLine(text);
  // The run holds the thread: let the window system repaint and handle waiting input now.
  Fl::check();
}

void WindowFrontend::SetProgress(int done, int total) {
  state_->done = done;
  state_->total = total;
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
  state_->statusFont = font;
  state_->ApplyStatusFont();
}

void WindowFrontend::SetBusy(bool busy) {
  state_->busy = busy;
  state_->ApplyCursor();
}

void WindowFrontend::ShowResults(const std::string& title, const std::string& okCaption,
                                 const std::vector<std::string>& lines) {
  ResultWindow window(title, okCaption, lines);
  if (state_->resultFont)
    window.Font(kResultFontSlot, SetFontSlot(kResultFontSlot, *state_->resultFont));
  window.RunModal();
}

void WindowFrontend::SetResultFont(const UiFont& font) { state_->resultFont = font; }

std::optional<std::string> WindowFrontend::AskPassword(const std::string& prompt) {
  DialogRequest request;
  request.Text = prompt;
  request.Style = msgbox::kOkCancel;
  request.Buttons = ButtonsOf(msgbox::kOkCancel, state_->lang);
  request.CloseCode = msgbox::kCancel;
  request.SecretInput = true;
  DialogAnswer answer = RunMessageDialog(request);
  if (answer.Code != msgbox::kOk) return std::nullopt;
  return answer.Input;
}

}  // namespace z5
