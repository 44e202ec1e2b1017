/*
 * Builds the result window. The lines are joined into one text buffer and shown in a wrapping text
 * display above an OK button. The button and the window share one callback that hides the window,
 * and RunModal waits until it is hidden. Construction, every resize and every FL_SHOW call Layout,
 * which takes the positions of both controls from LayoutResultWindowPixels.
 */
#include "ui/fltk/result_window.h"

#include <FL/Fl.H>

#include "ui/fltk/fonts.h"
#include "ui/result_layout.h"

namespace z5 {

ResultWindow::ResultWindow(const std::string& title, const std::string& okCaption, LineView lines)
    : Fl_Double_Window(kResultWindowWidth, kResultWindowHeight),
      txtLog_(0, 0, kResultWindowWidth, kResultWindowHeight - kResultButtonHeight),
      cmdOK_(0, 0, kResultButtonWidth, kResultButtonHeight),
      okCaption_(okCaption) {
  end();
  copy_label(title.c_str());
  xclass(kResultWindowClass);
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Lines are separated by a single "\n", and carriage returns are dropped.
    if (i) text += '\n';
    for (char c : lines[i])
      if (c != '\r') text += c;
  }
  buffer_.text(text.c_str());
  // The display refers to the buffer member; the destructor detaches it again before the members
  // are destroyed.
  txtLog_.buffer(&buffer_);
  txtLog_.textfont(FL_HELVETICA);
  txtLog_.textsize(kTextSize);
  txtLog_.wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
  // FLTK's label() keeps only the pointer, so the caption stays alive in okCaption_ for as long as
  // the window.
  cmdOK_.label(okCaption_.c_str());
  auto close = [](Fl_Widget* w, void*) {
    // One callback serves both cases: for the window, w is the window itself; for the button, w's
    // window is taken.
    Fl_Window* window = w->as_window() ? w->as_window() : w->window();
    window->hide();
  };
  cmdOK_.callback(close);
  callback(close);
  // The controls follow the layout rule alone, never FLTK's proportional resizing; the window
  // stays resizable by its size range.
  resizable(nullptr);
  size_range(kResultButtonWidth + 40, kResultButtonHeight + 80);
  Layout();
}

ResultWindow::~ResultWindow() { txtLog_.buffer(nullptr); }

void ResultWindow::Font(Fl_Font font, int size) {
  txtLog_.textfont(font);
  txtLog_.textsize(size);
  cmdOK_.labelfont(font);
  cmdOK_.labelsize(size);
  redraw();
}

void ResultWindow::RunModal() {
  set_modal();
  show();
  cmdOK_.take_focus();
  // The window may be closed before it was ever drawn, so no waiting for its first exposure.
  while (shown()) Fl::wait();
}

void ResultWindow::resize(int x, int y, int w, int h) {
  Fl_Double_Window::resize(x, y, w, h);
  Layout();
}

int ResultWindow::handle(int event) {
  int handled = Fl_Double_Window::handle(event);
  if (event == FL_SHOW) Layout();  // restored from the task bar
  return handled;
}

void ResultWindow::Layout() {
  // A window that is shown but not visible is treated as minimized.
  WindowState state = shown() && !visible() ? WindowState::Minimized : WindowState::Normal;
  auto layout = LayoutResultWindowPixels(state, w(), h(), cmdOK_.w(), cmdOK_.h());
  // When no layout is returned, the controls keep their current places.
  if (!layout) return;
  txtLog_.resize(layout->txtLog.Left, layout->txtLog.Top, layout->txtLog.Width,
                 layout->txtLog.Height);
  cmdOK_.resize(layout->cmdOK.Left, layout->cmdOK.Top, layout->cmdOK.Width, layout->cmdOK.Height);
  redraw();
}

}  // namespace z5
