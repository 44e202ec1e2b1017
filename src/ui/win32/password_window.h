// The native password box: the prompt, a field that hides what is typed, and OK and Cancel.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/message_buttons.h"
#include "ui/win32/native_window.h"

namespace z5 {

inline constexpr const wchar_t* kPasswordWindowClass = L"Z5Password";
inline constexpr int kPasswordFieldId = 301;

class PasswordWindow : public ModalWindow {
 public:
  // `buttons`: OK and Cancel with their captions.
  PasswordWindow(const std::string& prompt, const std::vector<MessageButton>& buttons);
  // Shows the box modally; the password when OK was pressed, nothing otherwise.
  std::optional<std::string> Ask();

 protected:
  void OnButton(int id) override;

 private:
  ScopedFont font_;
  HWND field_ = nullptr;
  std::optional<std::string> answer_;
};

}  // namespace z5
