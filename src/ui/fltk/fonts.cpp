#include "ui/fltk/fonts.h"

#include <FL/Fl.H>

#include <deque>
#include <string>

#include "ui/result_layout.h"

namespace z5 {

namespace {

// FLTK keeps the pointer to a font name and compares the next name with it, so every name given
// to it stays alive for the process.
const char* KeptName(const std::string& name) {
  static std::deque<std::string> names;
  for (const auto& n : names)
    if (n == name) return n.c_str();
  names.push_back(name);
  return names.back().c_str();
}

}  // namespace

void UseCjkFace() {
  // A leading blank is the regular style; a name's first letter is never read as a style code.
  Fl::set_font(FL_HELVETICA, KeptName(std::string(" ") + kCjkFace));
  Fl::set_font(FL_HELVETICA_BOLD, KeptName(std::string("B") + kCjkFace));
}

int SetFontSlot(Fl_Font slot, const UiFont& font) {
  // The window system draws a text in one face, without taking glyphs from a second one: a Latin
  // face would show Chinese names and paths as empty boxes. The CJK face has every character the
  // program shows, so it serves every language; the asked size is kept.
  std::string name = std::string(" ") + kCjkFace;
  Fl::set_font(slot, KeptName(name));
  return font.Size > 0 ? PointsToPixels(font.Size) : kTextSize;
}

int PointsToPixels(int points) { return TwipsToPixels(points * 20); }

}  // namespace z5
