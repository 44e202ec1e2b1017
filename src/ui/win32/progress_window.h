// The native progress window: the fixed picture (imgSetup), the status line (lblMessage) and a
// comctl32 bar with the count of entries done beside it ("3 / 10").
#pragma once

#include <string>

#include "platform/frontend.h"
#include "ui/win32/native_window.h"

namespace z5 {

inline constexpr const wchar_t* kProgressWindowClass = L"Z5Setup";
// Control identifiers, by which tests and tools find the controls.
inline constexpr int kStatusLineId = 101;
inline constexpr int kProgressBarId = 102;
inline constexpr int kProgressCountId = 103;

class ProgressWindow : public NativeWindow {
 public:
  explicit ProgressWindow(const std::string& title);
  void StatusLine(const std::string& text);
  void StatusFont(const UiFont& font);
  // The bar shows "done / total"; hidden while no total is known.
  void Progress(int done, int total);
  // The busy pointer over the window while the run works.
  void Busy(bool busy);

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void PaintPicture(HDC dc);

  ScopedFont textFont_;
  ScopedFont statusFont_;
  HWND lblMessage_ = nullptr;
  HWND bar_ = nullptr;
  HWND count_ = nullptr;
  bool busy_ = false;
};

}  // namespace z5
