// Fonts of the FLTK windows. Chinese text needs a face with CJK glyphs: FLTK draws a whole text
// with one face, so a face without them shows empty boxes.
#pragma once

#include <FL/Enumerations.H>

#include "platform/frontend.h"

namespace z5 {

inline constexpr const char* kCjkFace = "WenQuanYi Micro Hei";
// Slots of FLTK's font table that the front end fills.
inline constexpr Fl_Font kStatusFontSlot = FL_FREE_FONT;
inline constexpr Fl_Font kResultFontSlot = FL_FREE_FONT + 1;
// FLTK's default sizes here, in pixels.
inline constexpr int kTextSize = 14;

// Makes the CJK face FLTK's default face.
void UseCjkFace();
// Puts `font` into the font table at `slot`: the face it names where the system has it, the CJK
// face otherwise. Returns the size in pixels (points at 96 pixels per inch). The character set
// needs no setting: all text is Unicode.
int SetFontSlot(Fl_Font slot, const UiFont& font);
int PointsToPixels(int points);

}  // namespace z5
