// The titled message box of the install run.
#pragma once

#include <string>

#include "platform/frontend.h"
#include "platform/localizer.h"

namespace z5 {

// The title of the run's own message boxes, before localisation.
inline constexpr const char* kMessageTitle = "Vorante提示";

// Shows `text` with the platform's button-and-icon `style`, titled with the localisation of
// "Vorante提示"; returns the code of the pressed button (msgbox::kOk, kYes, ...).
int ShowMessage(Frontend& ui, Localizer& lang, const std::string& text, int style);

}  // namespace z5
