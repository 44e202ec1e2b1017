// Windows builds have no window front end yet: a run asks for the console or runs silent.
#include "ui/window_maker.h"

namespace z5 {

std::unique_ptr<Frontend> MakeWindowFrontend(Localizer&) { return nullptr; }

}  // namespace z5
