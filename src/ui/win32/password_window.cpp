// Windows: the password box.
#include "ui/win32/password_window.h"

#include "platform/frontend.h"

namespace z5 {

namespace {
constexpr int kWidth = 360;
constexpr int kHeight = 130;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
}  // namespace

PasswordWindow::PasswordWindow(const std::string& prompt, const std::vector<MessageButton>& buttons)
    : font_(CreateMessageFont()) {
  // On failure no controls exist, and Ask sees no handle and returns nothing.
  if (!Create(kPasswordWindowClass, "", WS_POPUP | WS_CAPTION | WS_SYSMENU, kWidth, kHeight))
    return;
  AddControl(Handle(), L"STATIC", prompt.empty() ? "Password:" : prompt, SS_LEFT | SS_NOPREFIX, -1,
             16, 14, kWidth - 32, 36, font_.Get());
  field_ = AddControl(Handle(), L"EDIT", "", WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL,
                      kPasswordFieldId, 16, 52, kWidth - 32, 24, font_.Get());
  // The buttons end 16 from the right edge with 8 between them. Two buttons give x = 360 - 16 -
  // 192 + 8 = 160, so they sit at 160 and 256 and end at 344.
  int x = kWidth - 16 - static_cast<int>(buttons.size()) * (kButtonWidth + 8) + 8;
  for (const auto& b : buttons) {
    // The dialog keys send IDOK and IDCANCEL, which are the platform's OK and Cancel codes.
    DWORD style = WS_TABSTOP | (b.Code == msgbox::kOk ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    AddControl(Handle(), L"BUTTON", b.Caption, style, b.Code, x, 90, kButtonWidth, kButtonHeight,
               font_.Get());
    x += kButtonWidth + 8;
  }
}

std::optional<std::string> PasswordWindow::Ask() {
  if (!Handle()) return std::nullopt;
  // The answer is read in OnButton before Destroy, while the field still exists.
  RunModal(field_);
  return answer_;
}

void PasswordWindow::OnButton(int id) {
  // Only IDOK reads the field. Cancel, Escape and the close box leave answer_ empty.
  if (id == IDOK) answer_ = WindowText(field_);
  Destroy();
}

}  // namespace z5
