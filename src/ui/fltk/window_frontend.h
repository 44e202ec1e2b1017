// The window front end (FLTK): the modeless progress window, the modal result window, message
// boxes with their icons and buttons, and the busy pointer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/localizer.h"

namespace z5 {

// True when DISPLAY names an X display that accepts a connection.
bool DisplayReachable();

class WindowFrontend : public Frontend {
 public:
  // `lang` localises the captions of message-box buttons.
  explicit WindowFrontend(Localizer& lang);
  ~WindowFrontend() override;

  int ShowMessage(const std::string& text, int style, const std::string& title) override;
  void ShowProgress(const std::string& title) override;
  void ShowStatus(const std::string& text) override;
  void SetProgress(int done, int total) override;
  void HideProgress() override;
  void SetStatusFont(const UiFont& font) override;
  void SetBusy(bool busy) override;
  void ShowResults(const std::string& title, const std::string& okCaption,
                   const std::vector<std::string>& lines) override;
  void SetResultFont(const UiFont& font) override;
  std::optional<std::string> AskPassword(const std::string& prompt) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace z5
