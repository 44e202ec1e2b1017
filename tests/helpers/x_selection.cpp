// Prints the X selection that its argument names (PRIMARY when none) as UTF-8 text on standard
// output, as another client of the display that DISPLAY names would paste it: for tests that read
// what a window of a real program shows. Exits 2 without a display, 3 when nobody owns the
// selection or it cannot be had as UTF-8 text, 4 when its owner does not answer within 5 seconds.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  Atom selection = XInternAtom(display, argc > 1 ? argv[1] : "PRIMARY", False);
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom property = XInternAtom(display, "Z5_SELECTION", False);
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(display, selection, utf8, property, window, CurrentTime);
  XFlush(display);
  int status = 4;
  for (int waited = 0; waited < 500 && status == 4; ++waited) {
    while (XPending(display) && status == 4) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != SelectionNotify) continue;
      status = 3;
      if (event.xselection.property == None) break;
      Atom type;
      int format;
      unsigned long count, after;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display, window, property, 0, LONG_MAX / 4, False, AnyPropertyType,
                             &type, &format, &count, &after, &data) == Success &&
          type == utf8 && format == 8) {
        fwrite(data, 1, count, stdout);
        status = 0;
      }
      if (data) XFree(data);
    }
    if (status == 4) usleep(10000);
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return status;
}
