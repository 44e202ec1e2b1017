/*
 * Builds a modal FLTK message box from a DialogRequest. The constructor measures the text and the
 * button captions to size the window, then places the icon, the text, an optional secret input and
 * a right-aligned row of buttons. Run turns the event loop until the window is hidden. Each button
 * carries its code as its callback argument, which Pressed reads back; Closed either gives the
 * request's close code or ignores the close.
 */
#include "ui/fltk/message_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Secret_Input.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>

#include "platform/frontend.h"
#include "ui/fltk/fonts.h"
#include "ui/fltk/plain_text.h"

namespace z5 {

namespace {

constexpr int kMargin = 16;
constexpr int kIconSize = 40;
constexpr int kTextWidth = 440;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 8;

// Draws one of four icons in a square kIconSize wide.
class MessageIcon : public Fl_Widget {
 public:
  MessageIcon(int x, int y, int kind) : Fl_Widget(x, y, kIconSize, kIconSize), kind_(kind) {}
  void draw() override {
    const int X = x(), Y = y(), S = w();
    const char* mark = "";
    Fl_Color ink = FL_WHITE;
    switch (kind_) {
      // The critical icon draws its own cross with lines and returns before the centred-mark
      // drawing below.
      case msgbox::kCritical:
        fl_color(fl_rgb_color(0xD0, 0x2B, 0x2B));
        fl_pie(X, Y, S, S, 0, 360);
        fl_color(FL_WHITE);
        fl_line_style(FL_SOLID | FL_CAP_ROUND, 4);
        fl_line(X + S * 3 / 10, Y + S * 3 / 10, X + S * 7 / 10, Y + S * 7 / 10);
        fl_line(X + S * 7 / 10, Y + S * 3 / 10, X + S * 3 / 10, Y + S * 7 / 10);
        fl_line_style(0);
        return;
      case msgbox::kExclamation:
        fl_color(fl_rgb_color(0xF2, 0xC0, 0x1E));
        fl_polygon(X + S / 2, Y + 1, X + S - 1, Y + S - 2, X + 1, Y + S - 2);
        mark = "!";
        ink = FL_BLACK;
        break;
      case msgbox::kQuestion:
        fl_color(fl_rgb_color(0x2F, 0x6F, 0xD0));
        fl_pie(X, Y, S, S, 0, 360);
        mark = "?";
        break;
      default:  // information
        fl_color(fl_rgb_color(0x2F, 0x6F, 0xD0));
        fl_pie(X, Y, S, S, 0, 360);
        mark = "i";
        break;
    }
    fl_color(ink);
    fl_font(FL_HELVETICA_BOLD, S * 6 / 10);
    fl_draw(mark, X, Y + (kind_ == msgbox::kExclamation ? S / 8 : 0), S, S, FL_ALIGN_CENTER,
            nullptr, 0);
  }

 private:
  int kind_;
};

class MessageDialog : public Fl_Double_Window {
 public:
  explicit MessageDialog(const DialogRequest& request) : Fl_Double_Window(100, 100) {
    // Any other value in the icon bits gives no icon, and the text then starts at the left margin.
    const int iconKind = request.Style & 0xF0;
    const bool hasIcon = iconKind == msgbox::kCritical || iconKind == msgbox::kQuestion ||
                         iconKind == msgbox::kExclamation || iconKind == msgbox::kInformation;
    std::string text;
    for (char c : request.Text)
      if (c != '\r') text += c;

    fl_font(FL_HELVETICA, kTextSize);
    int textW = kTextWidth, textH = 0;
    // Measured with the width preset to 440 and symbols off, so the text is wrapped at that width.
    // The returned width may be narrower than 440 for short text.
    fl_measure(text.c_str(), textW, textH, 0);
    textW = std::max(textW, 160);
    // Keeps the text area at least as tall as the icon. For example, a one-line text beside an
    // icon gets a height of 40.
    textH = std::max(textH, hasIcon ? kIconSize : kTextSize + 4);
    // With an icon the text starts at 16 + 40 + 14 = 70.
    const int textX = kMargin + (hasIcon ? kIconSize + 14 : 0);
    int bottom = kMargin + textH;

    if (hasIcon) new MessageIcon(kMargin, kMargin, iconKind);
    auto* message = new PlainText(textX, kMargin, textW + 4, textH);
    message->labelfont(FL_HELVETICA);
    message->labelsize(kTextSize);
    message->Text(text);
    if (request.SecretInput) {
      input_ = new Fl_Secret_Input(textX, bottom + 10, textW + 4, kButtonHeight);
      bottom += 10 + kButtonHeight;
    }

    std::vector<int> widths;
    int row = 0;
    for (const auto& b : request.Buttons) {
      int bw = 0, bh = 0;
      fl_font(FL_HELVETICA, kTextSize);
      fl_measure(b.Caption.c_str(), bw, bh, 0);
      // Each button is its caption width plus 40, but at least 88. Two narrow buttons give a row
      // of 88 + 8 + 88 = 184.
      widths.push_back(std::max(88, bw + 40));
      row += widths.back() + (row ? kButtonGap : 0);
    }
    // The window is as wide as the wider of the text column and the button row. For example, a
    // 440-wide text beside an icon gives 70 + 440 + 4 + 16 = 530.
    const int W = std::max(textX + textW + 4 + kMargin, row + 2 * kMargin);
    const int rowY = bottom + 18;
    // The row is right-aligned: it starts at W - 16 - row, and bx moves right for each button.
    int bx = W - kMargin - row;
    for (size_t i = 0; i < request.Buttons.size(); ++i) {
      // Only the default button is a return button, so Enter presses it. With DefaultButton past
      // the last button, no button is the default.
      Fl_Button* button = i == request.DefaultButton
                              ? new Fl_Return_Button(bx, rowY, widths[i], kButtonHeight)
                              : new Fl_Button(bx, rowY, widths[i], kButtonHeight);
      button->copy_label(request.Buttons[i].Caption.c_str());
      button->labelsize(kTextSize);
      button->callback(&MessageDialog::Pressed);
      button->argument(request.Buttons[i].Code);  // the callback's data is the button's code
      if (i == request.DefaultButton) default_ = button;
      bx += widths[i] + kButtonGap;
    }
    end();
    size(W, rowY + kButtonHeight + kMargin);
    // Horizontally centred on the screen, a third of the way down.
    position((Fl::w() - w()) / 2, (Fl::h() - h()) / 3);
    copy_label(request.Title.c_str());
    xclass(kMessageWindowClass);
    closeCode_ = request.CloseCode;
    // The window callback runs when the user tries to close the window, and Closed decides what
    // happens.
    callback(&MessageDialog::Closed, this);
  }

  DialogAnswer Run() {
    set_modal();
    show();
    // Focus goes to the secret input so that typing lands there; otherwise it goes to the default
    // button.
    if (input_)
      input_->take_focus();
    else if (default_)
      default_->take_focus();
    while (shown()) Fl::wait();
    // The input is read here, before the dialog is destroyed.
    if (input_) answer_.Input = input_->value();
    return answer_;
  }

 private:
  static void Pressed(Fl_Widget* w, void*) {
    // The buttons are direct children of the dialog, so their window is the dialog itself.
    auto* dialog = static_cast<MessageDialog*>(w->window());
    dialog->answer_.Code = static_cast<int>(w->argument());
    dialog->hide();
  }
  static void Closed(Fl_Widget*, void* data) {
    auto* dialog = static_cast<MessageDialog*>(data);
    // Without a close code the window simply stays shown.
    if (!dialog->closeCode_) return;  // a button must be chosen
    dialog->answer_.Code = *dialog->closeCode_;
    dialog->hide();
  }

  Fl_Secret_Input* input_ = nullptr;
  Fl_Button* default_ = nullptr;
  std::optional<int> closeCode_;
  DialogAnswer answer_;
};

}  // namespace

DialogAnswer RunMessageDialog(const DialogRequest& request) {
  MessageDialog dialog(request);
  return dialog.Run();
}

}  // namespace z5
