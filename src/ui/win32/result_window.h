// The native result window: the result lines in a read-only text box (txtLog) above an OK button
// (cmdOK), laid out again whenever the window changes size. Closing the window in any way (the
// button, Enter, Escape, the close box) counts as OK.
#pragma once

#include <string>
#include <vector>

#include "platform/frontend.h"
#include "ui/win32/native_window.h"

namespace z5 {

inline constexpr const wchar_t* kResultWindowClass = L"Z5Log";
inline constexpr int kResultTextId = 201;

class ResultWindow : public ModalWindow {
 public:
  ResultWindow(const std::string& title, const std::string& okCaption, LineView lines);
  // The font of the text and the button.
  void Font(const UiFont& font);
  // Shows the window modally and returns when it was closed.
  void RunModal();

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout(WPARAM sizeKind, int innerWidth, int innerHeight);

  ScopedFont textFont_;
  ScopedFont chosenFont_;
  HWND txtLog_ = nullptr;
  HWND cmdOK_ = nullptr;
};

}  // namespace z5
