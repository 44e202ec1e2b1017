// Windows: the native windows, when the process may show windows.
#include "ui/window_maker.h"

#include "ui/window_frontend.h"

namespace z5 {

std::unique_ptr<Frontend> MakeWindowFrontend(Localizer& lang) {
  if (!DisplayReachable()) return nullptr;
  return std::make_unique<WindowFrontend>(lang);
}

}  // namespace z5
