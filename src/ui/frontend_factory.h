// The choice of the front end of a run, from the environment:
//   Z5_UI      gui | console | silent; unset or empty: gui when a display is reachable (DISPLAY
//              set and accepting a connection), console otherwise. gui without a display falls
//              back to the console.
//   Z5_ANSWER  yes | no (default no): the answer to a question that cannot be asked.
#pragma once

#include <memory>
#include <string_view>

#include "platform/frontend.h"
#include "platform/localizer.h"

namespace z5 {

enum class FrontendKind { Window, Console, Silent };

// Throws std::invalid_argument, naming the variable and its values, for anything but gui,
// console, silent (any case) or an empty text.
FrontendKind ChooseFrontend(std::string_view z5ui, bool displayReachable);
// True for "yes", false for "no" or an empty text (any case); throws std::invalid_argument
// otherwise.
bool ParseUnattendedAnswer(std::string_view z5answer);

// The front end that Z5_UI and Z5_ANSWER ask for. `lang` localises button captions and must
// outlive the front end. Throws std::invalid_argument for a value it does not know.
std::unique_ptr<Frontend> MakeFrontend(Localizer& lang);

}  // namespace z5
