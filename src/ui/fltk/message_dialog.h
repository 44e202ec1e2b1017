// Message boxes drawn with FLTK: an icon by the style, the text, the style's buttons with their
// access keys, and optionally a hidden input for a password. Modal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/message_buttons.h"

namespace z5 {

inline constexpr const char* kMessageWindowClass = "Z5Message";

struct DialogRequest {
  std::string Text;
  std::string Title;
  int Style = 0;  // its icon bits (style & 0xF0) choose the icon
  std::vector<MessageButton> Buttons;
  size_t DefaultButton = 0;
  std::optional<int> CloseCode;  // what closing the window gives; none: it cannot be closed
  bool SecretInput = false;
};

struct DialogAnswer {
  int Code = 0;
  std::string Input;
};

// Shows the box and returns when a button was pressed (or the window closed, when it may be).
DialogAnswer RunMessageDialog(const DialogRequest& request);

}  // namespace z5
