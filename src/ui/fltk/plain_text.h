// A text drawn as it is in an FLTK window: no "&" access keys and no "@" symbols, wrapped at the
// widget's width.
#pragma once

#include <FL/Fl_Widget.H>

#include <string>

namespace z5 {

class PlainText : public Fl_Widget {
 public:
  PlainText(int x, int y, int w, int h, Fl_Align align = FL_ALIGN_LEFT | FL_ALIGN_TOP);
  void Text(const std::string& text);
  const std::string& Text() const { return text_; }
  void draw() override;

 private:
  std::string text_;
  Fl_Align align_;
};

}  // namespace z5
