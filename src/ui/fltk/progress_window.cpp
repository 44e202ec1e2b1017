#include "ui/fltk/progress_window.h"

#include <FL/fl_draw.H>

#include <algorithm>

#include "ui/fltk/fonts.h"

namespace z5 {

namespace {
constexpr int kWidth = 460;
constexpr int kHeight = 132;
}  // namespace

ProgressWindow::ProgressWindow(const std::string& title)
    : Fl_Double_Window(kWidth, kHeight),
      imgSetup_(16, 18, 72, 72),
      lblMessage_(104, 18, kWidth - 120, 60),
      bar_(104, 90, kWidth - 120, 22) {
  end();
  copy_label(title.c_str());
  xclass(kProgressWindowClass);
  lblMessage_.Text("Message");
  lblMessage_.labelfont(FL_HELVETICA);
  lblMessage_.labelsize(kTextSize);
  bar_.minimum(0);
  bar_.maximum(1);
  bar_.color(FL_BACKGROUND2_COLOR);
  bar_.selection_color(fl_rgb_color(0x3B, 0x7D, 0xD8));
  bar_.labelsize(12);
  bar_.hide();
  // The run goes on whatever the user does with this window; it is closed by the run alone.
  callback([](Fl_Widget*, void*) {});
}

void ProgressWindow::StatusFont(Fl_Font font, int size) {
  lblMessage_.labelfont(font);
  lblMessage_.labelsize(size);
  redraw();
}

void ProgressWindow::Progress(int done, int total) {
  if (total <= 0) {
    bar_.hide();
    return;
  }
  barLabel_ = std::to_string(done) + " / " + std::to_string(total);
  bar_.maximum(static_cast<float>(total));
  bar_.value(static_cast<float>(std::clamp(done, 0, total)));
  bar_.label(barLabel_.c_str());
  bar_.show();
  redraw();
}

// A package with an arrow into it: the installer's own emblem.
void ProgressWindow::Picture::draw() {
  const int X = x(), Y = y(), W = w(), H = h();
  // The package body, its darker front face and its open lid.
  Fl_Color body = fl_rgb_color(0xD9, 0xA4, 0x5B);
  Fl_Color front = fl_rgb_color(0xB9, 0x82, 0x3C);
  Fl_Color edge = fl_rgb_color(0x6E, 0x4A, 0x1E);
  int top = Y + H * 45 / 100;
  fl_color(body);
  fl_polygon(X + W / 8, top, X + W * 7 / 8, top, X + W * 7 / 8, Y + H - 4, X + W / 8, Y + H - 4);
  fl_color(front);
  fl_polygon(X + W / 8, top, X + W / 2, top + H / 10, X + W / 2, Y + H - 4, X + W / 8, Y + H - 4);
  fl_color(edge);
  fl_line_style(FL_SOLID, 2);
  fl_loop(X + W / 8, top, X + W * 7 / 8, top, X + W * 7 / 8, Y + H - 4, X + W / 8, Y + H - 4);
  fl_line(X + W / 2, top + H / 10, X + W / 2, Y + H - 4);
  fl_line(X + W / 8, top, X, top - H / 8);
  fl_line(X + W * 7 / 8, top, X + W - 1, top - H / 8);
  fl_line_style(0);
  // The arrow that drops into the package.
  fl_color(fl_rgb_color(0x2F, 0x6F, 0xD0));
  int cx = X + W / 2, shaft = W / 10;
  fl_rectf(cx - shaft, Y + 2, 2 * shaft, H * 30 / 100);
  fl_polygon(cx - W / 4, Y + H * 30 / 100, cx + W / 4, Y + H * 30 / 100, cx, Y + H * 52 / 100);
}

}  // namespace z5
