// The buttons of a message-box style, their captions in the user's language, and the answer
// given when nobody can be asked.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/localizer.h"

namespace z5 {

struct MessageButton {
  int Code = 0;         // msgbox::kOk, kYes, ...
  std::string Caption;  // localised; "&" marks the access key
};

// The button codes of a style (style & 0x0F) in their order; an unknown button set is OK alone.
std::vector<int> ButtonCodesOf(int style);
// The base-language caption of a button: "确定(&O)", "取消(&C)", "是(&Y)", ...
const char* BaseCaptionOf(int code);
// The buttons of a style with localised captions.
std::vector<MessageButton> ButtonsOf(int style, Localizer& lang);
// The position of the default button (style & 0xF00: first, second or third), within `count`.
size_t DefaultButtonOf(int style, size_t count);
// What closing the box without a button gives (Escape, the window's close box): Cancel when the
// box has it, OK for an OK-only box, nothing when a button must be chosen.
std::optional<int> CloseCodeOf(int style);
// The answer to a question that cannot be asked: "yes" gives Yes, OK, Retry or Ignore; "no" gives
// No, Cancel or Abort (OK for an OK-only box).
int UnattendedAnswerOf(int style, bool yes);

// The access key of a caption, lower-cased ASCII ("是(&Y)" -> 'y'); 0 when it has none.
char AccessKeyOf(const std::string& caption);
// A caption as plain text ("是(&Y)" -> "是(Y)", "&&" -> "&").
std::string PlainCaption(const std::string& caption);

}  // namespace z5
