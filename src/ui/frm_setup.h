// The progress window: a fixed picture and one status line that changes at each stage of the run,
// shown modeless while the run holds the thread. This object holds the window's state; the front
// end draws it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/frontend.h"

namespace z5 {

class frmSetup {
 public:
  explicit frmSetup(Frontend& ui) : ui_(ui) {}
  ~frmSetup() { Unload(); }
  frmSetup(const frmSetup&) = delete;
  frmSetup& operator=(const frmSetup&) = delete;

  // Shows the window modeless; the front end paints it and handles pending events before this
  // returns.
  void Show(const std::string& title);
  // The status line's font for the interface language (see StatusFontFor).
  void SetStatusFont(int16_t uiLanguage);
  // Puts `text` into the status line and repaints the window at once.
  void ShowStatus(const std::string& text);
  // How many entries of the list are done out of how many are present.
  void SetProgress(int done, int total);
  // Hides and releases the window; nothing when it is not shown.
  void Unload() noexcept;

  bool Loaded() const { return loaded_; }
  // The status line as it stands; "Message" until the first status.
  const std::string& lblMessage() const { return message_; }

 private:
  Frontend& ui_;
  bool loaded_ = false;
  std::string message_ = "Message";
};

}  // namespace z5
