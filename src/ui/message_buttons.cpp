/*
 * Maps a message-box style's low four bits to its buttons and its bits 0xF00 to the default one,
 * localises the captions, and derives the answers for closing the box and for unattended runs;
 * AccessKeyOf and PlainCaption read the captions' "&" marks.
 */
#include "ui/message_buttons.h"

#include <algorithm>

#include "platform/frontend.h"
#include "platform/lang_text.h"
#include "ui/skip_on_error.h"

namespace z5 {

std::vector<int> ButtonCodesOf(int style) {
  using namespace msgbox;
  switch (style & 0x0F) {
    case kOkCancel:
      return {kOk, kCancel};
    case kAbortRetryIgnore:
      return {kAbort, kRetry, kIgnore};
    case kYesNoCancel:
      return {kYes, kNo, kCancel};
    case kYesNo:
      return {kYes, kNo};
    case kRetryCancel:
      return {kRetry, kCancel};
    default:
      return {kOk};
  }
}

const char* BaseCaptionOf(int code) {
  using namespace msgbox;
  switch (code) {
    case kCancel:
      return N_("取消(&C)");
    case kAbort:
      return N_("中止(&A)");
    case kRetry:
      return N_("重试(&R)");
    case kIgnore:
      return N_("忽略(&I)");
    case kYes:
      return N_("是(&Y)");
    case kNo:
      return N_("否(&N)");
    default:
      return N_("确定(&O)");
  }
}

std::vector<MessageButton> ButtonsOf(int style, Localizer& lang) {
  std::vector<MessageButton> buttons;
  for (int code : ButtonCodesOf(style)) {
    MessageButton b{code, BaseCaptionOf(code)};
    SkipOnError([&] {
      std::string caption = lang.LoadLangString(b.Caption);
      // An empty or failed lookup keeps the base caption.
      if (!caption.empty()) b.Caption = std::move(caption);
    });
    buttons.push_back(std::move(b));
  }
  return buttons;
}

size_t DefaultButtonOf(int style, size_t count) {
  // Example: 0x100 gives 1, the second button; 0x200 with two buttons is clamped to 1.
  size_t wanted = static_cast<size_t>((style & 0xF00) >> 8);
  return count == 0 ? 0 : std::min(wanted, count - 1);
}

std::optional<int> CloseCodeOf(int style) {
  std::vector<int> codes = ButtonCodesOf(style);
  if (std::find(codes.begin(), codes.end(), msgbox::kCancel) != codes.end()) return msgbox::kCancel;
  // Yes/No and Abort/Retry/Ignore have no Cancel and more than one button, so they get nothing.
  if (codes.size() == 1) return codes.front();
  return std::nullopt;
}

int UnattendedAnswerOf(int style, bool yes) {
  using namespace msgbox;
  switch (style & 0x0F) {
    case kOkCancel:
      return yes ? kOk : kCancel;
    case kAbortRetryIgnore:
      return yes ? kIgnore : kAbort;
    case kYesNoCancel:
    case kYesNo:
      return yes ? kYes : kNo;
    case kRetryCancel:
      return yes ? kRetry : kCancel;
    default:
      return kOk;
  }
}

char AccessKeyOf(const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    char c = caption[i + 1];
    // A doubled "&" is a literal ampersand, so the search goes on after it: "A&&B&c" gives 'c'.
    if (c == '&') {
      ++i;
      continue;
    }
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return c;
    // The first single "&" decides: a non-alphanumeric or non-ASCII byte after it means no key.
    return 0;
  }
  return 0;
}

std::string PlainCaption(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    // The "&" itself is dropped and the next character kept; a final "&" has no successor and
    // stays.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

}  // namespace z5
