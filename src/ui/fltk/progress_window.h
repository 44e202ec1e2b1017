// The progress window drawn with FLTK: a fixed picture (imgSetup), the status line (lblMessage)
// and a bar with the count of entries done.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Progress.H>

#include <string>

#include "ui/fltk/plain_text.h"

namespace z5 {

inline constexpr const char* kProgressWindowClass = "Z5Setup";

class ProgressWindow : public Fl_Double_Window {
 public:
  explicit ProgressWindow(const std::string& title);
  void StatusLine(const std::string& text) { lblMessage_.Text(text); }
  const std::string& StatusLine() const { return lblMessage_.Text(); }
  void StatusFont(Fl_Font font, int size);
  // The bar shows "done / total"; hidden while no total is known.
  void Progress(int done, int total);

 private:
  class Picture : public Fl_Widget {
   public:
    Picture(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
    void draw() override;
  };

  Picture imgSetup_;
  PlainText lblMessage_;
  Fl_Progress bar_;
  std::string barLabel_;
};

}  // namespace z5
