// The user interface of a run, with one implementation per front end (windows, console, silent).
// Message-box styles and button codes are the platform's numbers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/line_view.h"

namespace z5 {

namespace msgbox {
// Buttons (style & 0x0F).
inline constexpr int kOkOnly = 0;
inline constexpr int kOkCancel = 1;
inline constexpr int kAbortRetryIgnore = 2;
inline constexpr int kYesNoCancel = 3;
inline constexpr int kYesNo = 4;
inline constexpr int kRetryCancel = 5;
// Icons (style & 0xF0).
inline constexpr int kCritical = 16;
inline constexpr int kQuestion = 32;
inline constexpr int kExclamation = 48;
inline constexpr int kInformation = 64;
// Default button (style & 0xF00).
inline constexpr int kDefaultButton2 = 256;
inline constexpr int kDefaultButton3 = 512;
// Pressed-button codes.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kAbort = 3;
inline constexpr int kRetry = 4;
inline constexpr int kIgnore = 5;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
}  // namespace msgbox

// A font as the windows name it: the face name, the size in points and the character set (none:
// the window's own is kept). Front ends that draw no text of their own ignore fonts.
struct UiFont {
  std::string Name;
  int Size = 0;
  std::optional<int> Charset;
  bool operator==(const UiFont&) const = default;
};

class Frontend {
 public:
  virtual ~Frontend() = default;

  // A message box; returns the code of the pressed button. A question that cannot be asked (no
  // terminal, no display, silent runs) is answered from the unattended answer.
  virtual int ShowMessage(const std::string& text, int style, const std::string& title) = 0;

  // The progress window: shown, its status line changed, its count of done entries, unloaded.
  virtual void ShowProgress(const std::string& title) = 0;
  virtual void ShowStatus(const std::string& text) = 0;
  virtual void SetProgress(int done, int total) = 0;
  virtual void HideProgress() = 0;

  // The font of the progress window's status line.
  virtual void SetStatusFont(const UiFont&) {}

  // The busy pointer while a WaitCursor lives.
  virtual void SetBusy(bool busy) = 0;

  // The modal result window: its title, OK caption and lines; returns when the user closes it. The
  // lines are read while the call lasts, never kept.
  virtual void ShowResults(const std::string& title, const std::string& okCaption,
                           LineView lines) = 0;

  // The font of the result window's text and button, as the form-resource loader chose it; used
  // by the next ShowResults.
  virtual void SetResultFont(const UiFont&) {}

  // Asks for a password without echo; nothing when it cannot be asked.
  virtual std::optional<std::string> AskPassword(const std::string& prompt) = 0;
};

}  // namespace z5
