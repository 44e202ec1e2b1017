// A window as the form-resource loader sees it: the loader adapts the window's fonts to the
// interface language.
#pragma once

#include <functional>
#include <string>

#include "platform/frontend.h"

namespace z5 {

class FormWindow {
 public:
  virtual ~FormWindow() = default;
  // The window's name ("frmLog").
  virtual std::string FormName() const = 0;
  // The font of the window's text and buttons.
  virtual void SetFont(const UiFont& font) = 0;
};

// What a window calls on loading to have the form-resource loader set its fonts. Empty: the
// window keeps its own fonts.
using ApplyFormResourcesFn = std::function<void(FormWindow&)>;

}  // namespace z5
