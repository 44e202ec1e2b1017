// The layout of the result window's controls, in twips (1/1440 inch), and the conversion to the
// screen's pixels.
#pragma once

#include <optional>

namespace z5 {

// 1440 twips per inch at 96 pixels per inch.
inline constexpr int kTwipsPerPixel = 15;
int PixelsToTwips(int pixels);
int TwipsToPixels(int twips);  // rounded to the nearest pixel

// The result window's first inner size and its button's size, in pixels at 96 dots per inch.
inline constexpr int kResultWindowWidth = 600;
inline constexpr int kResultWindowHeight = 360;
inline constexpr int kResultButtonWidth = 96;
inline constexpr int kResultButtonHeight = 28;

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

struct ControlRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const ControlRect&) const = default;
};

struct ResultLayout {
  ControlRect txtLog;
  ControlRect cmdOK;
  bool operator==(const ResultLayout&) const = default;
};

// Places the OK button 75 twips from the right and 150 from the bottom of the inner area, with its
// size kept, and the text 75 from the left, top and right and 150 above the button. Nothing is
// laid out for a minimized window. A window smaller than the margins gets positions and sizes of
// zero instead of negative ones. All values in twips.
std::optional<ResultLayout> LayoutResultWindow(WindowState state, int innerWidth, int innerHeight,
                                               int buttonWidth, int buttonHeight);

// The same layout for sizes given and returned in pixels.
std::optional<ResultLayout> LayoutResultWindowPixels(WindowState state, int innerWidth,
                                                     int innerHeight, int buttonWidth,
                                                     int buttonHeight);

}  // namespace z5
