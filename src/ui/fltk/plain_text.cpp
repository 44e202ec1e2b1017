#include "ui/fltk/plain_text.h"

#include <FL/fl_draw.H>

namespace z5 {

PlainText::PlainText(int x, int y, int w, int h, Fl_Align align)
    : Fl_Widget(x, y, w, h), align_(align) {
  box(FL_NO_BOX);
}

void PlainText::Text(const std::string& text) {
  text_.clear();
  for (char c : text)
    if (c != '\r') text_ += c;  // line breaks are drawn at "\n"
  if (parent())
    parent()->redraw();  // the old text may reach beyond a shorter new one
  else
    redraw();
}

void PlainText::draw() {
  draw_box();
  fl_font(labelfont(), labelsize());
  fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
  fl_push_clip(x(), y(), w(), h());
  fl_draw(text_.c_str(), x(), y(), w(), h(), align_ | FL_ALIGN_INSIDE | FL_ALIGN_WRAP, nullptr, 0);
  fl_pop_clip();
}

}  // namespace z5
