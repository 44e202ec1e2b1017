// Windows: the native window front end.
#include "ui/window_frontend.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "platform/win32/wide_text.h"
#include "ui/message_buttons.h"
#include "ui/win32/password_window.h"
#include "ui/win32/progress_window.h"
#include "ui/win32/result_window.h"

namespace z5 {

bool DisplayReachable() {
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  if (GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags,
                                &needed) &&
      !(flags.dwFlags & WSF_VISIBLE))
    return false;
  // A window station may be visible and still have no screen behind it (a session without one).
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (!probe) return false;
  DestroyWindow(probe);
  return true;
}

struct WindowFrontend::State {
  std::unique_ptr<ProgressWindow> progress;

  // The window that message boxes belong to: the progress window while it is shown.
  HWND Owner() const { return progress ? progress->Handle() : nullptr; }
};

WindowFrontend::WindowFrontend(Localizer& lang) : lang_(lang), state_(std::make_unique<State>()) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
}

WindowFrontend::~WindowFrontend() { HideProgress(); }

int WindowFrontend::ShowMessage(const std::string& text, int style, const std::string& title) {
  // The styles and the pressed-button codes are the system's own numbers.
  int code = MessageBoxW(state_->Owner(), Widen(text).c_str(), Widen(title).c_str(),
                         static_cast<UINT>(style) | MB_SETFOREGROUND);
  // A box the system could not show is answered as nobody can answer it.
  return code > 0 ? code : UnattendedAnswerOf(style, false);
}

void WindowFrontend::ShowProgress(const std::string& title) {
  if (!state_->progress) state_->progress = std::make_unique<ProgressWindow>(title);
  ProgressWindow& window = *state_->progress;
  if (statusFont_) window.StatusFont(*statusFont_);
  window.Progress(done_, total_);
  if (status_) window.StatusLine(*status_);
  window.Busy(busy_);
  ShowWindow(window.Handle(), SW_SHOWNORMAL);
  UpdateWindow(window.Handle());
  PumpMessages();
}

void WindowFrontend::ShowStatus(const std::string& text) {
  status_ = text;
  if (!state_->progress) return;
  state_->progress->StatusLine(text);
  // The run holds the thread: the window repaints and waiting input is handled now.
  PumpMessages();
  UpdateWindow(state_->progress->Handle());
}

void WindowFrontend::SetProgress(int done, int total) {
  done_ = done;
  total_ = total;
  if (!state_->progress) return;
  state_->progress->Progress(done, total);
  PumpMessages();
}

void WindowFrontend::HideProgress() {
  if (!state_->progress) return;
  state_->progress.reset();
  PumpMessages();
}

void WindowFrontend::SetStatusFont(const UiFont& font) {
  statusFont_ = font;
  if (state_->progress) state_->progress->StatusFont(font);
}

void WindowFrontend::SetBusy(bool busy) {
  busy_ = busy;
  if (state_->progress) state_->progress->Busy(busy);
  SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(busy ? IDC_WAIT : IDC_ARROW)));
}

void WindowFrontend::ShowResults(const std::string& title, const std::string& okCaption,
                                 LineView lines) {
  ResultWindow window(title, okCaption, lines);
  if (resultFont_) window.Font(*resultFont_);
  window.RunModal();
}

void WindowFrontend::SetResultFont(const UiFont& font) { resultFont_ = font; }

std::optional<std::string> WindowFrontend::AskPassword(const std::string& prompt) {
  PasswordWindow box(prompt, ButtonsOf(msgbox::kOkCancel, lang_));
  return box.Ask();
}

}  // namespace z5
