/*
 * Answers every message from its style and the yes/no fixed at construction.
 */
#include "ui/silent_frontend.h"

#include "ui/message_buttons.h"

namespace z5 {

int SilentFrontend::ShowMessage(const std::string&, int style, const std::string&) {
  return UnattendedAnswerOf(style, answerYes_);
}

}  // namespace z5
