// The window front end of the build's system: the modeless progress window, the modal result
// window, message boxes with their icons and buttons, the password box and the busy pointer.
// FLTK on X11 (ui/fltk), native windows on Windows (ui/win32); each keeps its windows in State.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/localizer.h"

namespace z5 {

// True when windows can be shown: on X11 when DISPLAY names a display that accepts a connection;
// on Windows when the process's window station is the interactive one (a service's is not) and a
// window can be made there.
bool DisplayReachable();

class WindowFrontend : public Frontend {
 public:
  // `lang` localises the captions of the front end's own buttons.
  explicit WindowFrontend(Localizer& lang);
  ~WindowFrontend() override;

  int ShowMessage(const std::string& text, int style, const std::string& title) override;
  void ShowProgress(const std::string& title) override;
  void ShowStatus(const std::string& text) override;
  void SetProgress(int done, int total) override;
  void HideProgress() override;
  void SetStatusFont(const UiFont& font) override;
  void SetBusy(bool busy) override;
  void ShowResults(const std::string& title, const std::string& okCaption, LineView lines) override;
  void SetResultFont(const UiFont& font) override;
  std::optional<std::string> AskPassword(const std::string& prompt) override;

 private:
  Localizer& lang_;
  // What the progress window shows, kept while it is not shown, and the fonts chosen.
  bool busy_ = false;
  int done_ = 0;
  int total_ = 0;
  std::optional<std::string> status_;
  std::optional<UiFont> statusFont_;
  std::optional<UiFont> resultFont_;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace z5
