// What the native windows share: a window object that receives its own messages, fonts at the
// screen's resolution, message pumping while the run holds the thread, and a modal loop.
#pragma once

#include <windows.h>

#include <string>

#include "platform/frontend.h"

namespace z5 {

// A top-level window whose messages go to the object; destroyed with the object.
class NativeWindow {
 public:
  NativeWindow() = default;
  virtual ~NativeWindow();
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  HWND Handle() const { return hwnd_; }
  // Destroys the window; nothing when it is gone.
  void Destroy();

 protected:
  // Registers `className` (once a process) and creates the window with an inner area of the
  // given size in pixels at 96 dots per inch, centred on the screen. False when it failed.
  bool Create(const wchar_t* className, const std::string& title, DWORD style, int innerWidth,
              int innerHeight);
  // A window's messages; the default is the system's handling.
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};

// A window shown modally that ends with a button: a button's click, the dialog keys (Enter gives
// IDOK, Escape IDCANCEL) and the close box (IDCANCEL) call OnButton.
class ModalWindow : public NativeWindow {
 public:
  // Shows the window with the keyboard focus on `focus` and handles messages until the window is
  // destroyed. The other windows of the thread take no input meanwhile.
  void RunModal(HWND focus);

 protected:
  // The button `id` was chosen; the default destroys the window.
  virtual void OnButton(int id);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A font that is deleted with the object.
class ScopedFont {
 public:
  explicit ScopedFont(HFONT font = nullptr) : font_(font) {}
  ~ScopedFont() { Reset(); }
  ScopedFont(const ScopedFont&) = delete;
  ScopedFont& operator=(const ScopedFont&) = delete;
  HFONT Get() const { return font_; }
  void Reset(HFONT font = nullptr) {
    if (font_) DeleteObject(font_);
    font_ = font;
  }

 private:
  HFONT font_;
};

// Pixels at 96 dots per inch as pixels of the screen, and back.
int ToScreen(int pixels96);
int FromScreen(int screenPixels);
// The system's font of message boxes (the dialogs' font).
HFONT CreateMessageFont();
// `font` at the screen's resolution; a font without a character set keeps that of `like`.
HFONT CreateUiFont(const UiFont& font, HFONT like);
// A child control of `parent` at a place given in pixels at 96 dots per inch.
HWND AddControl(HWND parent, const wchar_t* className, const std::string& text, DWORD style, int id,
                int x, int y, int width, int height, HFONT font);
// The text of a window as UTF-8.
std::string WindowText(HWND hwnd);

// Handles every message that waits for the thread's windows, then returns: the yielding point of
// a run that holds the thread.
void PumpMessages();

}  // namespace z5
