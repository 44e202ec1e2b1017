// The window front end of the build's system, behind one function so that the choice of the front
// end stays the same everywhere.
#pragma once

#include <memory>

#include "platform/frontend.h"
#include "platform/localizer.h"

namespace z5 {

// The window front end when a display can be reached; null when none can, or when this build has
// no window front end. `lang` localises button captions and must outlive the front end.
std::unique_ptr<Frontend> MakeWindowFrontend(Localizer& lang);

}  // namespace z5
