// Whether an X display can be reached. Kept apart: the X headers define names (Status, None, Bool)
// that clash with the program's own.
#include "ui/window_frontend.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace z5 {

bool DisplayReachable() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  Display* display = XOpenDisplay(name);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}

}  // namespace z5
