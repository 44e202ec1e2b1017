// The native window front end: the modeless progress window, the modal result window, message
// boxes of the system (their captions follow the system's language), the password box and the
// busy pointer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/localizer.h"

namespace z5 {

// True when the process may show windows: its window station is the interactive one (a service's
// is not) and a window can be made there.
bool DisplayReachable();

class WindowFrontend : public Frontend {
 public:
  // `lang` localises the captions of the password box's buttons.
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
