// The two platform services that the registry object relies on beside the registry itself: the
// system's message texts for status codes, and the expansion of environment references.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace z5 {

// The system's text for a status code, as the platform's message lookup gives it (with its
// closing line break). On failure returns false and sets `lastError` to the reason: 317 when
// the system has no text for the code, 87 when its text has insertion points that no argument
// fills.
bool FormatSystemMessage(int32_t code, std::string& text, int32_t& lastError);

// Replaces each reference %NAME% by the value of the environment variable NAME (found without
// regard to case); a reference to a variable that is not set stays as it is.
std::string ExpandEnvironmentStrings(std::string_view text);

}  // namespace z5
