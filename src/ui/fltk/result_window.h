// The result window drawn with FLTK: the result lines (txtLog) above an OK button (cmdOK), laid out
// again whenever the window changes size. Closing the window in any way counts as OK.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

#include <string>
#include <vector>

#include "platform/line_view.h"

namespace z5 {

inline constexpr const char* kResultWindowClass = "Z5Log";

class ResultWindow : public Fl_Double_Window {
 public:
  ResultWindow(const std::string& title, const std::string& okCaption, LineView lines);
  ~ResultWindow() override;
  // The font of the text and the button.
  void Font(Fl_Font font, int size);
  // Shows the window modally and returns when it was closed.
  void RunModal();

  void resize(int x, int y, int w, int h) override;
  int handle(int event) override;

 private:
  void Layout();

  Fl_Text_Buffer buffer_;
  Fl_Text_Display txtLog_;
  Fl_Return_Button cmdOK_;
  std::string okCaption_;
};

}  // namespace z5
