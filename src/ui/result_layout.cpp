/*
 * Lays out the result window in twips and converts between twips and pixels at 15 twips per pixel;
 * the pixel variant converts the sizes in, lays out, and rounds each rectangle back.
 */
#include "ui/result_layout.h"

#include <algorithm>

namespace z5 {

namespace {

constexpr int kMargin = 75;      // left, top and right of the text; right of the button
constexpr int kButtonGap = 150;  // below the button, and between the text and the button

ControlRect ToPixels(const ControlRect& r) {
  return {TwipsToPixels(r.Left), TwipsToPixels(r.Top), TwipsToPixels(r.Width),
          TwipsToPixels(r.Height)};
}

}  // namespace

int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

int TwipsToPixels(int twips) {
  // Rounds half away from zero on both signs: 22 twips gives 1 pixel, 23 gives 2, and -23 gives
  // -2.
  return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                    : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

std::optional<ResultLayout> LayoutResultWindow(WindowState state, int innerWidth, int innerHeight,
                                               int buttonWidth, int buttonHeight) {
  // Maximized is laid out like Normal.
  if (state == WindowState::Minimized) return std::nullopt;
  ResultLayout layout;
  layout.cmdOK.Left = std::max(0, innerWidth - buttonWidth - kMargin);
  layout.cmdOK.Top = std::max(0, innerHeight - buttonHeight - kButtonGap);
  layout.cmdOK.Width = buttonWidth;
  layout.cmdOK.Height = buttonHeight;
  layout.txtLog.Left = kMargin;
  layout.txtLog.Top = kMargin;
  layout.txtLog.Width = std::max(0, innerWidth - 2 * kMargin);
  // Example at the default size, 9000 by 5400 twips with a 1440 by 420 button: the button goes to
  // 7485, 4830 and the text is 8850 by 4680, which round to 499, 322 and 590 by 312 pixels.
  layout.txtLog.Height = std::max(0, layout.cmdOK.Top - kButtonGap);
  return layout;
}

std::optional<ResultLayout> LayoutResultWindowPixels(WindowState state, int innerWidth,
                                                     int innerHeight, int buttonWidth,
                                                     int buttonHeight) {
  auto twips = LayoutResultWindow(state, PixelsToTwips(innerWidth), PixelsToTwips(innerHeight),
                                  PixelsToTwips(buttonWidth), PixelsToTwips(buttonHeight));
  if (!twips) return std::nullopt;
  return ResultLayout{ToPixels(twips->txtLog), ToPixels(twips->cmdOK)};
}

}  // namespace z5
