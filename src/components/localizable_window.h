// A window that the form-resource loader adapts to the interface language. A front end's window
// implements it; the loader calls it once, when the window loads.
#pragma once

#include <string>

namespace z5 {

class LocalizableWindow {
 public:
  virtual ~LocalizableWindow() = default;
  // Sets the font of the window's text and controls: a font family that the front end can find
  // by name (for example "WenQuanYi Micro Hei") and a size in points.
  virtual void SetFormFont(const std::string& family, int points) = 0;
};

}  // namespace z5
