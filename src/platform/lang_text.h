// Marks a base-language text that the code keeps in a constant and localises later, so that
// po/update-pot.sh extracts it into the catalog template (gettext's no-op marker convention).
#pragma once

namespace z5 {

// Returns the text unchanged.
constexpr const char* N_(const char* text) { return text; }

}  // namespace z5
